#include "workbench/InboxDeletionCommands.h"

#include "store/CardSaves.h"
#include "workbench/CardSaveActions.h"
#include "workbench/CommandFrame.h"
#include "workbench/MainBoxFocusMovement.h"
#include "workbench/WorkbenchState.h"

#include <QPointer>

namespace sarvinel {

InboxDeletionCommands::InboxDeletionCommands(WorkbenchState &state, CommandFrame &frame,
    MainBoxFocusMovement &focusMovement, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_frame(frame)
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

void InboxDeletionCommands::deleteInboxNote(const UnplacedCard &card)
{
    const std::optional<QString> vaultURL = m_frame.requireOpenVault(tr("Open a vault before deleting an inbox note."));
    if (!vaultURL)
        return;
    // Worked out before the file goes, while the card is still listed.
    const std::optional<CardFieldItem::ID> next
        = m_focusMovement.selectionAfterRemovingItem(CardFieldItem::ID::unplaced(card.id));

    CardCommand<QList<KeptCardVersion>> command;
    command.worker = [card, vault = *vaultURL] { return trashInboxCard(card, vault); };
    command.failurePrefix = tr("Could not delete inbox note: ");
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
