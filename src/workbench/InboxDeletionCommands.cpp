#include "workbench/InboxDeletionCommands.h"

#include "store/CardSaves.h"
#include "workbench/CardSaveActions.h"
#include "workbench/CommandFrame.h"
#include "workbench/MainBoxFocusMovement.h"
#include "workbench/NoteAsHeldNow.h"
#include "workbench/WorkbenchState.h"

#include <QPointer>

namespace sarvinel {

namespace {

QString deletionFailurePrefix()
{
    return InboxDeletionCommands::tr("Could not delete inbox note: ");
}

} // namespace

InboxDeletionCommands::InboxDeletionCommands(WorkbenchState &state, CommandFrame &frame, CardSaveActions &saves,
    MainBoxFocusMovement &focusMovement, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_frame(frame)
    , m_saves(saves)
    , m_focusMovement(focusMovement)
{
}

void InboxDeletionCommands::deleteSelectedInboxNote()
{
    const std::optional<UnplacedCard> card = m_state.selectedUnplacedCard();
    if (!card) {
        m_frame.failPrecondition(tr("Select an inbox note before deleting it."));
        return;
    }
    m_state.setInboxDeletionCandidate(card);
}

void InboxDeletionCommands::requestInboxNoteDeletion(const UnplacedCard &card)
{
    m_state.setInboxDeletionCandidate(card);
}

void InboxDeletionCommands::requestPendingLiteratureNoteDiscard(const PendingLiteratureNote &note)
{
    m_state.setPendingLiteratureDeletionCandidate(note);
}

void InboxDeletionCommands::deleteInboxNote(const UnplacedCard &confirmed)
{
    const std::optional<QString> vaultURL = m_frame.requireOpenVault(tr("Open a vault before deleting an inbox note."));
    if (!vaultURL)
        return;
    // The confirmation may have stood open while the note's file was
    // renamed: the old name is gone, or names another note by now.
    const std::optional<UnplacedCard> held = inboxNoteAsHeldNow(m_state.vaultIndex(), confirmed);
    if (!held)
        return;
    const UnplacedCard &card = *held;
    // The next row is one of the filter's: while a large vault's search
    // runs, the rows listed are still those of the filter or index before.
    const QPointer<InboxDeletionCommands> self(this);
    const auto again = [self, confirmed] {
        if (self)
            self->deleteInboxNote(confirmed);
    };
    if (m_focusMovement.waitsForResults(again))
        return;
    // Worked out before the file goes, while the card is still listed.
    const std::optional<CardFieldItem::ID> next
        = m_focusMovement.selectionAfterRemovingItem(CardFieldItem::ID::unplaced(card.id));
    // Its pane's last save would otherwise come after the move and write
    // the inbox file anew; the trashed file holds everything typed.
    m_saves.afterSavingEdits(
        CardFieldItem(card),
        [this, self, vault = *vaultURL, next](const CardFieldItem &saved) {
            if (self)
                trashInboxNote(*saved.unplacedCard(), vault, next);
        },
        [this, self](const QString &failure) {
            if (self)
                m_frame.failPrecondition(deletionFailurePrefix() + failure);
        });
}

void InboxDeletionCommands::trashInboxNote(const UnplacedCard &card, const QString &vaultURL,
    const std::optional<CardFieldItem::ID> &next)
{
    CardCommand<QList<KeptCardVersion>> command;
    command.worker = [card, vaultURL] { return trashInboxCard(card, vaultURL); };
    command.failurePrefix = deletionFailurePrefix();
    command.changedFiles = [file = card.fileURL](const QList<KeptCardVersion> &) { return QSet<QString>{file}; };
    command.selectionToRestore = next;
    command.applyAction = [this, self = QPointer<InboxDeletionCommands>(this)](
                              const QList<KeptCardVersion> &, const VaultIndex &) {
        if (self)
            m_focusMovement.scrollToSelectionAfterRefresh();
    };
    command.succeeded = [this, self = QPointer<InboxDeletionCommands>(this)](const QList<KeptCardVersion> &kept) {
        if (self)
            reportKeptCardVersions(m_state, kept);
    };
    m_frame.run(std::move(command));
}

} // namespace sarvinel
