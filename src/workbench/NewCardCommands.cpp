/*
 * Creates card files and then leads the selection and the keyboard to the new card. A creating
 * command asks the frame for the open vault, wraps the file writing in a `CardCommand` worker and
 * hands it to the frame; what follows a success changes the workbench state. The two kinds of card
 * take different ways there: a Main Box card is put into the index directly, while an inbox card
 * is looked up in the index handed to its apply action. The remaining commands write no file: they
 * reveal the selected card's file or prepare an index term from selected text.
 */
#include "workbench/NewCardCommands.h"

#include "model/CardDocumentScan.h"
#include "model/FileNameSlug.h"
#include "search/ReferenceText.h"
#include "store/CardFileOperations.h"
#include "store/CardReadBack.h"
#include "store/InboxCardWriters.h"
#include "workbench/CommandFrame.h"
#include "workbench/WorkbenchState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace sarvinel {

NewCardServices NewCardServices::standard(std::function<void()> focusTitle,
    std::function<void(const QString &path)> revealInFileManager)
{
    NewCardServices services;
    // Reads the clipboard at each call, so the text is that of the moment the command runs.
    // `openReferenceAtPointerOrCaret` is left unset here; `createContinueCommand` then goes
    // straight to the proposals.
    services.clipboardText = [] {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
    };
    services.focusTitle = std::move(focusTitle);
    services.revealInFileManager = std::move(revealInFileManager);
    return services;
}

ZettelCard writeMainBoxZettel(const QString &vaultURL, const MethodActionProposal &proposal, const QDateTime &now)
{
    // The card root, not a new "cards" folder: creating one would hide
    // every card of a vault that keeps them in its top folder.
    const QString folder = cardsRootURL(vaultURL);
    makeFolder(folder);
    // The one title goes into the file name, the `:title:` field and the heading, which keeps the
    // three in step. A proposed ID "1a" gives a file name of "1a--", the slug and ".md".
    const QString title = capitalizingFirstLetter(u"Untitled card");
    const QString fileURL = folder + QLatin1Char('/') + proposal.proposedID + QStringLiteral("--")
        + fileNameSlug(title) + QStringLiteral(".md");
    // Taken once, so that the created and updated times of a new card are equal.
    const QString stamp = internetDateTime(now);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString text = QStringLiteral(":ZETTEL:\n:id: ") + uuid + QStringLiteral("\n:type: zettel\n:zettel-id: ")
        + proposal.proposedID + QStringLiteral("\n:title: ") + title + QStringLiteral("\n:created: ") + stamp
        + QStringLiteral("\n:updated: ") + stamp + QStringLiteral("\n:END:\n\n# ") + title + QStringLiteral("\n\n");
    writeNewMainBoxCardFile(fileURL, text);
    // The card returned is the one read back from the file, not one put together from the values
    // above. The lambda borrows `text` and must not be kept beyond this call.
    return readBackPlacedCard(fileURL, [&] { return text; }).card;
}

// The state and the frame are held by reference and have to outlive this object.
NewCardCommands::NewCardCommands(WorkbenchState &state, CommandFrame &frame, NewCardServices services, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_frame(frame)
    , m_services(std::move(services))
{
}

std::optional<MethodActionProposals> NewCardCommands::proposalsForSelection() const
{
    const std::optional<ZettelCard> card = m_state.selectedZettelCard();
    if (!card || !m_state.vaultStatus().url)
        return std::nullopt;
    // Worked out at each call from the IDs the index holds now, so a card inserted by an earlier
    // command counts as occupied.
    return methodActionProposals(*card, m_state.vaultIndex().occupiedZettelIDs());
}

void NewCardCommands::createContinueCommand()
{
    // A reference that was opened uses up the command, and no card is made.
    if (m_services.openReferenceAtPointerOrCaret && m_services.openReferenceAtPointerOrCaret())
        return;
    const auto proposals = proposalsForSelection();
    // Without a selected Main Box card, an open vault or a proposal of this kind, nothing happens
    // and nothing is reported.
    if (proposals && proposals->continueThought)
        createMainBoxZettel(*proposals->continueThought);
}

void NewCardCommands::createSiblingCommand()
{
    const auto proposals = proposalsForSelection();
    if (proposals && proposals->branchThought)
        createMainBoxZettel(*proposals->branchThought);
}

void NewCardCommands::createMainBoxZettel(const MethodActionProposal &proposal)
{
    const std::optional<QString> vaultURL = m_frame.requireOpenVault(tr("Open a vault before creating a Main Box Zettel."));
    if (!vaultURL)
        return;
    CardCommand<ZettelCard> command;
    // The worker holds copies of the vault path and the proposal and touches neither this object
    // nor the workbench state. The card's time is that of the writing, not of the key press.
    command.worker = [vault = *vaultURL, proposal] {
        return writeMainBoxZettel(vault, proposal, QDateTime::currentDateTimeUtc());
    };
    // No refresh: the new card is patched into the index here (and into a
    // refresh of outside changes under way), and its file's arrival is
    // delivered later like any change on disk.
    command.succeeded = [this, self = QPointer<NewCardCommands>(this), vault = *vaultURL](const ZettelCard &card) {
        // The user may have switched vaults while the file was written. Its card must not enter
        // the other vault's index; the file stays where it was written.
        if (!self || m_state.vaultStatus().url != vault)
            return;
        const auto itemID = CardFieldItem::ID::placed(card.id);
        // The filter is cleared first, as it could hide the new row, and the card is inserted
        // before its ID is selected, so that the selection names a card the index holds.
        m_state.setMainBoxFilterText(QString());
        m_frame.insertWrittenCard(card);
        m_state.setSelectedCardFieldItemID(itemID);
        m_state.setSelectedPlacementAnchorID(card.id);
        m_state.requestScroll(itemID);
        // Meant for the new card: keys that moved the selection on
        // meanwhile keep the keyboard where they took it.
        QTimer::singleShot(titleFocusDelayMs, this, [this, itemID] {
            // The timer is bound to this object and does not fire once it is destroyed.
            if (m_state.selectedCardFieldItemID() == itemID && m_services.focusTitle)
                m_services.focusTitle();
        });
    };
    m_frame.run(std::move(command));
}

void NewCardCommands::createInboxCard(const QString &text)
{
    const QString title = text.trimmed();
    // Blank text ends the command before the vault is asked for, so it brings up no message.
    if (title.isEmpty())
        return;
    const std::optional<QString> vaultURL = m_frame.requireOpenVault(tr("Open a vault before creating an inbox card."));
    if (!vaultURL)
        return;
    runInboxCardCommand(*vaultURL, title, QString());
}

void NewCardCommands::createInboxFromClipboard()
{
    // The vault comes before the clipboard: with none open, that is what gets reported, whatever
    // the clipboard holds.
    const std::optional<QString> vaultURL
        = m_frame.requireOpenVault(tr("Open a vault before creating an inbox card from the clipboard."));
    if (!vaultURL)
        return;
    const QString clipboard = m_services.clipboardText ? m_services.clipboardText() : QString();
    const std::optional<NewInboxCardText> card = newInboxCardTitle(clipboard);
    if (!card) {
        m_frame.failPrecondition(tr("The clipboard does not contain text that can become an inbox card."));
        return;
    }
    runInboxCardCommand(*vaultURL, card->title, card->body);
}

void NewCardCommands::revealCurrentCardInFinder()
{
    // The first kind of selection found gives the file: Main Box card, then inbox card, then
    // literature note.
    std::optional<QString> fileURL;
    if (const auto card = m_state.selectedZettelCard())
        fileURL = card->fileURL;
    else if (const auto inbox = m_state.selectedUnplacedCard())
        fileURL = inbox->fileURL;
    else if (const auto note = m_state.selectedLiteratureNote())
        fileURL = note->fileURL;
    if (!fileURL) {
        m_frame.failPrecondition(tr("Select a card or literature note before revealing it in File Manager."));
        return;
    }
    if (m_services.revealInFileManager)
        m_services.revealInFileManager(*fileURL);
}

void NewCardCommands::stageSelectionForIndex(const QString &text)
{
    if (!m_state.selectedZettelCard())
        return;
    // Runs of blanks and line breaks become single blanks, so a selection across two lines such as
    // "slip", "box" gives the term "slip box". Only the draft is filled in here; the Index itself
    // is not changed.
    const QString term = text.simplified();
    if (term.isEmpty())
        return;
    m_state.setIndexTermDraft(term);
    m_state.setSelectedContextRailTab(ContextRailTab::index);
    m_state.setContextVisible(true);
    m_state.requestIndexTermFocus();
}

void NewCardCommands::runInboxCardCommand(const QString &vaultURL, const QString &title, const QString &body)
{
    CardCommand<UnplacedCard> command;
    command.worker = [vaultURL, title, body] {
        // The namespace is needed: inside this class the plain name finds the member
        // `createInboxCard`, which takes only a text.
        return sarvinel::createInboxCard(vaultURL, title, body, QDateTime::currentDateTimeUtc());
    };
    command.changedFiles = [](const UnplacedCard &card) { return QSet<QString>{card.fileURL}; };
    command.applyAction = [this, self = QPointer<NewCardCommands>(this)](const UnplacedCard &card, const VaultIndex &index) {
        if (self)
            selectCreatedInboxCardAfterRefresh(index, card);
    };
    m_frame.run(std::move(command));
}

void NewCardCommands::selectCreatedInboxCardAfterRefresh(const VaultIndex &index, const UnplacedCard &written)
{
    QString id = written.id;
    for (const UnplacedCard &card : index.unplacedCards()) {
        // The index may list the card under another ID than the writer returned, so it is found by
        // its UUID, in either letter case, or by its file. Without a match the written ID is used.
        if (card.uuid.compare(written.uuid, Qt::CaseInsensitive) == 0 || card.fileURL == written.fileURL) {
            id = card.id;
            break;
        }
    }
    const auto itemID = CardFieldItem::ID::unplaced(id);
    m_state.setMainBoxFilterText(QString());
    m_state.setSelectedItemID(itemID);
    m_state.requestScroll(itemID);
    m_state.setSelectedContextRailTab(ContextRailTab::nearby);
    // The keyboard is meant for the body here, whereas a new Main Box card gets it in its title.
    // Both the mode and the pending body focus are set, as in `enterSelectedItemBody`.
    m_state.setMainBoxFocusMode(MainBoxFocusMode::body);
    m_state.setPendingBodyFocusID(itemID);
}

} // namespace sarvinel
