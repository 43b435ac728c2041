/*
 * Connects BibTeX entries with the notes of a vault: it inserts citations, creates or binds
 * literature notes, discards pending ones and opens an entry's links and attachments. The commands
 * that move a note share one path: require an open vault, find the note, wait until its unsaved
 * edits are written, then run a file command on the command frame. A failed save ends the path
 * before any file is moved. The steps after the save are separate methods because they run from a
 * callback, by which time the selection may have changed, so they get what they need as arguments.
 */
#include "workbench/LiteratureNoteCommands.h"

#include "bibliography/PendingBibliographySources.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"
#include "store/CardSaves.h"
#include "store/LiteratureNoteWriters.h"
#include "workbench/SystemOpener.h"
#include "workbench/CardSaveActions.h"
#include "workbench/CommandFrame.h"
#include "workbench/DesktopHandOff.h"
#include "workbench/NoteAsHeldNow.h"
#include "workbench/Workbench.h"

#include <QDateTime>
#include <QPointer>

namespace sarvinel {

namespace {

// The encoded DOI is appended as it is, so the slash at the end is needed.
const QString doiResolverAddress = QStringLiteral("https://doi.org/");

QString trimmedText(const QString &text)
{
    return trimBlanksAndLineEnds(text);
}

// The note's file plus the files the kind of command changed as well.
CardCommand<CardWriteResult<LiteratureNote>> noteCommand(std::function<CardWriteResult<LiteratureNote>()> worker,
    QSet<QString> alsoChanged)
{
    // Shared by the commands that end with a written literature note. The written file is known
    // only from the result, so it is added to the set then; a file already in `alsoChanged` still
    // counts once.
    CardCommand<CardWriteResult<LiteratureNote>> command;
    command.worker = std::move(worker);
    command.changedFiles = [alsoChanged](const CardWriteResult<LiteratureNote> &written) {
        QSet<QString> files = alsoChanged;
        files.insert(written.card.fileURL);
        return files;
    };
    // The written note becomes the selection. Its id comes from the result, since the note may not
    // have existed when the command was made.
    command.selectionAfter = [](const CardWriteResult<LiteratureNote> &written) {
        return std::optional(CardFieldItem::ID::literature(written.card.id));
    };
    return command;
}

QString discardFailurePrefix()
{
    return LiteratureNoteCommands::tr("Could not discard pending literature note: ");
}

} // namespace

QString bibTeXCitationText(const QString &key, bool withLocator)
{
    // The key smith2020 gives [@smith2020], or [@smith2020, p. ] with a locator, where the page
    // number is left to be typed before the bracket.
    return QStringLiteral("[@") + key + (withLocator ? QStringLiteral(", p. ]") : QStringLiteral("]"));
}

std::optional<QUrl> bibTeXDOIURL(const BibTeXEntry &entry)
{
    const auto doi = entry.fields.constFind(QStringLiteral("doi"));
    if (doi == entry.fields.constEnd())
        return std::nullopt;
    // A field holding nothing but blanks counts as missing, so the caller reports both in the same
    // way.
    const QString trimmed = trimmedText(*doi);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The characters a URL path allows, less ";", which a DOI may hold and
    // a resolver must not read as a parameter.
    const QByteArray encoded = QUrl::toPercentEncoding(trimmed, "!$&'()*+,-./:=@_~");
    // The DOI 10.1000/a;b ends in 10.1000/a%3Bb: the slash stays and the semicolon is encoded. A
    // "?", "#" or "%" is encoded too, so it remains part of the path and does not start a query or
    // a fragment.
    const QUrl url(doiResolverAddress + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> bibTeXAttachmentPath(const BibTeXEntry &entry, const QString &rawPath)
{
    const QString trimmed = trimmedText(rawPath);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The order of the three cases matters. A file URL is turned into a path first, a path from
    // the root is returned as written, and the rest is taken as relative to the folder of the
    // entry's own file: pdf/a.pdf in an entry of /v/refs/lib.bib becomes /v/refs/pdf/a.pdf. Plain
    // paths have no file scheme and so fall through the first test.
    const QUrl asURL(trimmed, QUrl::StrictMode);
    if (asURL.isValid() && asURL.isLocalFile())
        return asURL.toLocalFile();
    if (trimmed.startsWith(u'/'))
        return trimmed;
    return standardizedPath(appendingPathComponent(deletingLastPathComponent(entry.fileURL), trimmed));
}

LiteratureNoteCommands::LiteratureNoteCommands(Workbench &workbench)
    : QObject()
    , m_workbench(workbench)
{
}

void LiteratureNoteCommands::insertBibTeXCitation(const BibTeXEntry &entry, bool withLocator)
{
    WorkbenchState &state = m_workbench.state();
    // Any selected item will do as the target, placed or not. The insertion carries its id, so it
    // stays tied to that item.
    const std::optional<CardFieldItem::ID> target = state.selectedCardFieldItemID();
    if (!target) {
        state.reportCardError(tr("Select a note before inserting a citation."));
        return;
    }
    // The citation goes before the trailing attachments, so the image lines queued by Insert Image
    // stay at the end of the body.
    state.setPendingCardBodyInsertion(PendingCardBodyInsertion::make(*target, bibTeXCitationText(entry.key, withLocator),
        PendingCardBodyInsertion::Placement::beforeTrailingAttachments));
    state.setMainBoxFocusMode(MainBoxFocusMode::body);
}

void LiteratureNoteCommands::showEntryInBibTab(const BibTeXEntry &entry)
{
    m_workbench.state().setSelectedContextRailTab(ContextRailTab::bib);
    // The key serves as the query, which brings up the entry in the tab just selected.
    m_workbench.state().setBibQuery(entry.key);
}

void LiteratureNoteCommands::openOrCreateLiteratureNote(const BibTeXEntry &entry)
{
    WorkbenchState &state = m_workbench.state();
    for (const LiteratureNote &note : state.vaultIndex().literatureNotes()) {
        // Citekeys are compared without regard to case, so the entry Smith2020 finds the note
        // smith2020 rather than making a second one. A note found this way is just selected:
        // nothing is written, and the vault check below is not reached.
        if (note.citekey.compare(entry.key, Qt::CaseInsensitive) == 0) {
            state.setSelectedCardFieldItemID(CardFieldItem::ID::literature(note.id));
            showEntryInBibTab(entry);
            return;
        }
    }
    CommandFrame &frame = m_workbench.commandFrame();
    const std::optional<QString> vault = frame.requireOpenVault(tr("Open a vault before opening a literature note."));
    if (!vault)
        return;
    // An entry made from a pending source reconciles the pending note: its
    // pane's last save would otherwise come after the move and write the
    // pending note's file anew.
    const std::optional<PendingLiteratureNote> pending
        = pendingLiteratureNoteForEntry(entry, state.vaultIndex().pendingLiteratureNotes());
    // Without a pending note there are no edits to wait for, so the command is run at once.
    if (!pending) {
        openOrCreateSavedLiteratureNote(entry, *vault);
        return;
    }
    const QPointer<LiteratureNoteCommands> self(this);
    // The saved item is not passed on: the writer takes just the entry and the vault, and what
    // counts here is that the edits are on disk before it runs. The guarded pointer covers the
    // case that this object is gone when the save ends.
    m_workbench.cardSaves().afterSavingEdits(
        CardFieldItem(*pending),
        [this, self, entry, vault = *vault](const CardFieldItem &) {
            if (self)
                openOrCreateSavedLiteratureNote(entry, vault);
        },
        [this, self](const QString &failure) {
            if (self)
                m_workbench.commandFrame().failPrecondition(failure);
        });
}

void LiteratureNoteCommands::openOrCreateSavedLiteratureNote(const BibTeXEntry &entry, const QString &vaultURL)
{
    auto command = noteCommand(
        [entry, vaultURL] {
            // The namespace is needed: inside this class the bare name would mean the method with
            // the same name. The worker captures values and not `this`, so it does not touch the
            // workbench while it runs.
            return sarvinel::openOrCreateLiteratureNote(entry, vaultURL, QDateTime::currentDateTimeUtc());
        },
        {});
    // The entry is shown only after the write has succeeded; a failed one leaves the tab and its
    // query as they were.
    command.succeeded = [this, entry](const CardWriteResult<LiteratureNote> &written) {
        showEntryInBibTab(entry);
        reportKeptCardVersions(m_workbench.state(), written.keptVersions);
    };
    m_workbench.commandFrame().run(std::move(command));
}

void LiteratureNoteCommands::bindInboxToLiteratureNote(const BibTeXEntry &entry)
{
    CommandFrame &frame = m_workbench.commandFrame();
    const std::optional<QString> vault = frame.requireOpenVault(tr("Open a vault before binding a literature note."));
    if (!vault)
        return;
    // The inbox note is the current selection, while the entry is given by the caller. The note is
    // read once here and not looked up again after the save.
    const std::optional<UnplacedCard> inbox = m_workbench.state().selectedUnplacedCard();
    if (!inbox) {
        frame.failPrecondition(tr("Select an inbox note before binding it to a source."));
        return;
    }
    // Its pane's last save would otherwise come after the move and write
    // the inbox file anew.
    const QPointer<LiteratureNoteCommands> self(this);
    m_workbench.cardSaves().afterSavingEdits(
        CardFieldItem(*inbox),
        [this, self, entry, vault = *vault](const CardFieldItem &saved) {
            // Binds the note as the save returned it, not the copy taken at the start, which may
            // lack the last edits. The item passed in holds an unplaced card, which is what makes
            // the dereference valid.
            if (self)
                bindSavedInboxCard(*saved.unplacedCard(), entry, vault);
        },
        [this, self](const QString &failure) {
            if (self)
                m_workbench.commandFrame().failPrecondition(failure);
        });
}

void LiteratureNoteCommands::bindSavedInboxCard(const UnplacedCard &inbox, const BibTeXEntry &entry,
    const QString &vaultURL)
{
    auto command = noteCommand(
        [card = inbox, entry, vaultURL] {
            // The inbox file is named as changed besides the new note, because binding takes the
            // note out of the inbox.
            return bindInboxCardAsLiteratureNote(card, entry, vaultURL, QDateTime::currentDateTimeUtc());
        },
        {inbox.fileURL});
    command.succeeded = [this, entry](const CardWriteResult<LiteratureNote> &written) {
        showEntryInBibTab(entry);
        reportKeptCardVersions(m_workbench.state(), written.keptVersions);
    };
    m_workbench.commandFrame().run(std::move(command));
}

void LiteratureNoteCommands::reconcilePendingLiteratureNote(const BibTeXEntry &entry)
{
    CommandFrame &frame = m_workbench.commandFrame();
    const std::optional<QString> vault =
        frame.requireOpenVault(tr("Open a vault before reconciling a pending literature note."));
    if (!vault)
        return;
    WorkbenchState &state = m_workbench.state();
    const std::optional<PendingLiteratureNote> pending = state.selectedPendingLiteratureNote();
    if (!pending) {
        frame.failPrecondition(tr("Select a pending literature note before reconciling it to a source."));
        return;
    }
    // Gathered here because the worker has no access to the index. The keys are stored in lower
    // case, Smith2020 as smith2020, so that a lookup must use lower case too. The set is taken
    // before the save and is not renewed after it.
    QSet<QString> takenCitekeys;
    for (const LiteratureNote &note : state.vaultIndex().literatureNotes())
        takenCitekeys.insert(note.citekey.toLower());
    // Its pane's last save would otherwise come after the move and write
    // the pending note's file anew.
    const QPointer<LiteratureNoteCommands> self(this);
    m_workbench.cardSaves().afterSavingEdits(
        CardFieldItem(*pending),
        [this, self, entry, vault = *vault, takenCitekeys](const CardFieldItem &saved) {
            // As with binding, the version handed back by the save is the one to move, since it
            // holds the last edits.
            if (self)
                reconcileSavedPendingNote(*saved.pendingLiteratureNote(), entry, vault, takenCitekeys);
        },
        [this, self](const QString &failure) {
            if (self)
                m_workbench.commandFrame().failPrecondition(failure);
        });
}

void LiteratureNoteCommands::reconcileSavedPendingNote(const PendingLiteratureNote &pending, const BibTeXEntry &entry,
    const QString &vaultURL, const QSet<QString> &takenCitekeys)
{
    // Three files count as changed: the pending note, the manifest of pending sources and, added
    // by the shared helper, the literature note that was written.
    auto command = noteCommand(
        [note = pending, entry, vaultURL, takenCitekeys] {
            return sarvinel::reconcilePendingLiteratureNote(note, entry, vaultURL, takenCitekeys,
                QDateTime::currentDateTimeUtc());
        },
        {pending.fileURL, pendingBibliographyManifestURL(vaultURL)});
    command.succeeded = [this, entry](const CardWriteResult<LiteratureNote> &written) {
        showEntryInBibTab(entry);
        // Narrows the list to the entry's key, for example l:smith2020. The other commands that
        // write a note leave the filter alone.
        m_workbench.state().setMainBoxFilterText(QStringLiteral("l:") + entry.key);
        reportKeptCardVersions(m_workbench.state(), written.keptVersions);
    };
    m_workbench.commandFrame().run(std::move(command));
}

void LiteratureNoteCommands::discardPendingLiteratureNote(const PendingLiteratureNote &confirmed)
{
    CommandFrame &frame = m_workbench.commandFrame();
    const std::optional<QString> vault =
        frame.requireOpenVault(tr("Open a vault before discarding a pending literature note."));
    if (!vault)
        return;
    // The confirmation may have stood open while the note's file was
    // renamed: the old name is gone, or names another note by now.
    const std::optional<PendingLiteratureNote> held =
        pendingLiteratureNoteAsHeldNow(m_workbench.state().vaultIndex(), confirmed);
    if (!held)
        return;
    // From here on the note as the index holds it is used, while the retry below passes on
    // `confirmed`, so that a later run looks the note up afresh.
    const PendingLiteratureNote &note = *held;
    // The next row is one of the filter's: while a large vault's search
    // runs, the rows listed are still those of the filter or index before.
    const QPointer<LiteratureNoteCommands> self(this);
    const auto again = [self, confirmed] {
        if (self)
            self->discardPendingLiteratureNote(confirmed);
    };
    // When the results are not ready, the whole method runs again later through `again`, including
    // the vault check, and nothing has been changed up to this point.
    if (m_workbench.focusMovement().waitsForResults(again))
        return;
    // Must be worked out before the note is trashed, while its row is still listed and has
    // neighbours. It is empty when there is no row to move to.
    const std::optional<CardFieldItem::ID> next =
        m_workbench.focusMovement().selectionAfterRemovingItem(CardFieldItem::ID::pendingLiterature(note.id));
    // Its pane's last save would otherwise come after the move and write
    // the note's file anew; the trashed file holds everything typed.
    m_workbench.cardSaves().afterSavingEdits(
        CardFieldItem(note),
        [this, self, vault = *vault, next](const CardFieldItem &saved) {
            if (self)
                trashSavedPendingNote(*saved.pendingLiteratureNote(), vault, next);
        },
        [this, self](const QString &failure) {
            // The prefix is added by hand because this failure comes from the save. A failure of
            // the trashing itself gets the same prefix through the command's own field.
            if (self)
                m_workbench.commandFrame().failPrecondition(discardFailurePrefix() + failure);
        });
}

void LiteratureNoteCommands::trashSavedPendingNote(const PendingLiteratureNote &note, const QString &vaultURL,
    const std::optional<CardFieldItem::ID> &next)
{
    CardCommand<QList<KeptCardVersion>> command;
    command.worker = [note, vaultURL] { return trashPendingLiteratureNote(note, vaultURL); };
    command.failurePrefix = discardFailurePrefix();
    // Both files are known beforehand, so the set is built once and the result, which lists just
    // the kept versions, is not consulted.
    command.changedFiles = [files = QSet<QString>{note.fileURL, pendingBibliographyManifestURL(vaultURL)}](
                               const QList<KeptCardVersion> &) { return files; };
    command.selectionToRestore = next;
    // Scrolls to what is selected when the refreshed index is applied, which need not be the row
    // worked out earlier. With nothing selected there is no scroll.
    command.applyAction = [this](const QList<KeptCardVersion> &, const VaultIndex &) {
        WorkbenchState &state = m_workbench.state();
        if (const std::optional<CardFieldItem::ID> selected = state.selectedCardFieldItemID())
            state.requestScroll(*selected);
    };
    command.succeeded = [this](const QList<KeptCardVersion> &kept) { reportKeptCardVersions(m_workbench.state(), kept); };
    m_workbench.commandFrame().run(std::move(command));
}

void LiteratureNoteCommands::openBibTeXURL(const BibTeXEntry &entry)
{
    const auto field = entry.fields.constFind(QStringLiteral("url"));
    if (field != entry.fields.constEnd()) {
        const QString trimmed = trimmedText(*field);
        const QUrl url(trimmed, QUrl::StrictMode);
        // A scheme is required because text such as paper.html also parses as a valid, relative
        // URL, which names nothing the desktop could open. A missing, blank, malformed or relative
        // value ends in the one message below.
        if (!trimmed.isEmpty() && url.isValid() && !url.scheme().isEmpty()) {
            handToDesktop(m_workbench, url, trimmed);
            return;
        }
    }
    m_workbench.state().reportCardError(tr("BibTeX entry has no URL target: ") + entry.key);
}

void LiteratureNoteCommands::openBibTeXDOI(const BibTeXEntry &entry)
{
    // This address starts with the fixed resolver prefix, so it goes straight to the system
    // opener, whereas the free text of the "url" field goes through the hand-off helper.
    if (const std::optional<QUrl> url = bibTeXDOIURL(entry)) {
        m_workbench.systemOpener().openURL(*url);
        return;
    }
    m_workbench.state().reportCardError(tr("BibTeX entry has no DOI target: ") + entry.key);
}

std::optional<QString> LiteratureNoteCommands::attachmentFilePath(const BibTeXEntry &entry,
    const BibTeXAttachment &attachment)
{
    // Nothing comes back only when the raw path is blank, and that is reported here, so the two
    // callers need no message of their own for it. A path to a file that does not exist is still
    // returned.
    const std::optional<QString> path = bibTeXAttachmentPath(entry, attachment.rawPath);
    if (!path)
        m_workbench.state().reportCardError(tr("BibTeX entry has no local attachment path: ") + entry.key);
    return path;
}

void LiteratureNoteCommands::openBibTeXAttachment(const BibTeXEntry &entry, const BibTeXAttachment &attachment)
{
    // The message for a missing file names the path as the entry writes it, not the resolved one,
    // so it can be found again in the BibTeX source.
    if (const std::optional<QString> path = attachmentFilePath(entry, attachment))
        openFileIfPresent(m_workbench, *path, tr("BibTeX attachment not found: ") + attachment.rawPath);
}

void LiteratureNoteCommands::revealBibTeXAttachment(const BibTeXEntry &entry, const BibTeXAttachment &attachment)
{
    // Resolves the path just as opening does, so both commands act on the same file.
    if (const std::optional<QString> path = attachmentFilePath(entry, attachment))
        revealFileIfPresent(m_workbench, *path, tr("BibTeX attachment not found: ") + attachment.rawPath);
}

} // namespace sarvinel
