/*
 * Adds the selected placed card to an Index term and takes a given card out of an entry. Both
 * methods check what they need first, then hand the command frame a worker, the files it changed
 * and the card to select afterwards. The workers hold copies, since they may run after the calling
 * method has returned.
 */
#include "workbench/IndexCommands.h"

#include "store/IndexTermEditing.h"
#include "workbench/CommandFrame.h"
#include "workbench/WorkbenchState.h"

#include <QDateTime>

namespace sarvinel {

IndexCommands::IndexCommands(WorkbenchState &state, CommandFrame &frame, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_frame(frame)
{
}

void IndexCommands::addSelectedCardToIndex(const QString &term)
{
    const std::optional<QString> vaultURL = m_frame.requireOpenVault(tr("Open a vault before editing the Index."));
    if (!vaultURL)
        return;
    const std::optional<ZettelCard> card = m_state.selectedZettelCard();
    if (!card) {
        m_frame.failPrecondition(tr("Select a placed Zettel before adding it to the Index."));
        return;
    }
    CardCommand<IndexEntry> command;
    command.worker = [term, card = *card, vault = *vaultURL] {
        // The time is read when the worker runs, not when the command is queued.
        return addZettelToIndexTerm(term, card, vault, QDateTime::currentDateTimeUtc());
    };
    command.failurePrefix = tr("Could not update the Index: ");
    // The term's file is known only from the entry the writer returns.
    command.changedFiles = [](const IndexEntry &written) { return QSet<QString>{written.fileURL}; };
    command.selectionToRestore = CardFieldItem::ID::placed(card->id);
    m_frame.run(std::move(command));
}

void IndexCommands::removeCardFromIndex(const ZettelCard &card, const IndexEntry &entry)
{
    // The open vault is just a precondition here; the worker needs the card and the entry alone.
    if (!m_frame.requireOpenVault(tr("Open a vault before editing the Index.")))
        return;
    CardCommand<std::optional<IndexEntry>> command;
    command.worker = [card, entry] { return removeZettelFromIndexTerm(card, entry, QDateTime::currentDateTimeUtc()); };
    command.failurePrefix = tr("Could not update the Index: ");
    // The entry's file as it was, also when it went to the Trash.
    command.changedFiles = [file = entry.fileURL](const std::optional<IndexEntry> &) { return QSet<QString>{file}; };
    command.selectionToRestore = CardFieldItem::ID::placed(card.id);
    m_frame.run(std::move(command));
}

} // namespace sarvinel
