#pragma once

#include "model/CardKinds.h"
#include "search/CardFieldItem.h"

#include <QObject>

#include <optional>

namespace sarvinel {

class CardSaveActions;
class CommandFrame;
class MainBoxFocusMovement;
class WorkbenchState;

// Deleting an inbox note: a request names the note in the window's
// confirmation dialog, and only the dialog's Delete button moves its file to
// the vault's trash folder, with what its editors held unsaved (a failed save
// of it keeps the file where it is). Afterwards the row next to it is selected and
// scrolled to. The same request path names a pending source for its
// discard dialog.
class InboxDeletionCommands final : public QObject {
    Q_OBJECT

public:
    InboxDeletionCommands(WorkbenchState &state, CommandFrame &frame, CardSaveActions &saves,
        MainBoxFocusMovement &focusMovement, QObject *parent = nullptr);

    // The menu command: asks to delete the selected inbox note.
    void deleteSelectedInboxNote();
    void requestInboxNoteDeletion(const UnplacedCard &card);
    void requestPendingLiteratureNoteDiscard(const PendingLiteratureNote &note);
    // The confirmed deletion, of the note as the index holds it now;
    // nothing when the index no longer holds it.
    void deleteInboxNote(const UnplacedCard &confirmed);

private:
    void trashInboxNote(const UnplacedCard &card, const QString &vaultURL, const std::optional<CardFieldItem::ID> &next);

    WorkbenchState &m_state;
    CommandFrame &m_frame;
    CardSaveActions &m_saves;
    MainBoxFocusMovement &m_focusMovement;
};

} // namespace sarvinel
