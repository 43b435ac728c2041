#pragma once

#include "model/CardKinds.h"

#include <QObject>

namespace sarvinel {

class CommandFrame;
class MainBoxFocusMovement;
class WorkbenchState;

// Deleting an inbox note: a request names the note in the window's
// confirmation dialog, and only the dialog's Delete button moves its file to
// the vault's trash folder. Afterwards the row next to it is selected and
// scrolled to. The same request path names a pending source for its
// discard dialog.
class InboxDeletionCommands final : public QObject {
    Q_OBJECT

public:
    InboxDeletionCommands(WorkbenchState &state, CommandFrame &frame, MainBoxFocusMovement &focusMovement,
        QObject *parent = nullptr);

    // The menu command: asks to delete the selected inbox note.
    void deleteSelectedInboxNote();
    void requestInboxNoteDeletion(const UnplacedCard &card);
    void requestPendingLiteratureNoteDiscard(const PendingLiteratureNote &note);
    // The confirmed deletion.
    void deleteInboxNote(const UnplacedCard &card);

private:
    WorkbenchState &m_state;
    CommandFrame &m_frame;
    MainBoxFocusMovement &m_focusMovement;
};

} // namespace sarvinel
