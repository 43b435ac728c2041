/*
 * Runs the literature note commands inside a complete test workbench and compares the resulting
 * state, error message and vault files. Commands that write are followed by settle(), while
 * effects due at once are compared before it. Addresses and paths meant for the desktop end up in
 * a recording opener, so a test can see what was handed over. The functions that work out DOI
 * addresses and attachment paths are also called directly, without a window. Tables of rows cover
 * the refusals and the forms an address or path can take.
 */
#include "support/TestWorkbench.h"

#include "workbench/CardSaveActions.h"
#include "workbench/LiteratureNoteCommands.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// The title is inserted after the caller's fields, so it replaces a title passed in. fileURL is
// the path of the BibTeX file, from which relative attachment paths are resolved.
BibTeXEntry entry(const QString &key, const QMap<QString, QString> &fields = {}, const QString &fileURL = QString())
{
    BibTeXEntry result;
    result.type = QStringLiteral("article");
    result.key = key;
    result.fields = fields;
    result.fields.insert(QStringLiteral("title"), QStringLiteral("A Title"));
    result.fileURL = fileURL;
    return result;
}

// Has to agree with manifestText(): the source id S1 and the file name pending--draft.md occur in
// both. "P1" occurs once, so a test can make a second note by replacing it.
const QByteArray pendingNote = ":ZETTEL:\n:id: P1\n:type: lit-pending\n:pending-source-id: S1\n:title: Draft\n"
                               ":created: 2026-01-01T00:00:00Z\n:source-status: pending-bibliography\n:END:\n\n"
                               "# Draft\n\nMy notes";

QByteArray manifestText()
{
    QJsonObject source;
    // Gives the text keys a filler value. The three keys inserted after the loop are the ones that
    // tie the source to the pending note.
    for (const char *key : {"status", "sourceKind", "title", "author", "year", "publisher", "place", "edition",
             "containerTitle", "journalTitle", "volume", "issue", "pages", "isbn", "doi", "capturedText", "created",
             "updated"})
        source.insert(QLatin1String(key), QStringLiteral("x"));
    source.insert(QStringLiteral("id"), QStringLiteral("S1"));
    source.insert(QStringLiteral("temporaryBibKey"), QStringLiteral("draft2020"));
    source.insert(QStringLiteral("noteFileName"), QStringLiteral("pending--draft.md"));
    // The manifest lists a single source, so once that one is dealt with nothing remains in it.
    const QJsonObject manifest{{"version", 1}, {"updated", "2026-01-01T00:00:00Z"}, {"sources", QJsonArray{source}}};
    return QJsonDocument(manifest).toJson();
}

// Adds to the default files instead of replacing them, so the placed card and the inbox card are
// there beside the pending note.
QMap<QString, QByteArray> filesWithPendingNote()
{
    QMap<QString, QByteArray> files = TestWorkbench::defaultFiles();
    files.insert(QStringLiteral("cards/pending--draft.md"), pendingNote);
    files.insert(QStringLiteral("bibliography-import/manifest.json"), manifestText());
    return files;
}

// Compares names, not contents: it shows a card added, removed or renamed, but not one rewritten
// in place.
QStringList cardFiles(const TestWorkbench &window)
{
    return QDir(window.path(QStringLiteral("cards"))).entryList(QDir::Files, QDir::Name);
}

} // namespace

class LiteratureNoteCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Sends the writable standard locations to separate test folders, so a run stays out of the
    // user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void citationNeedsASelection();
    void citationIsQueuedForAnySelectedKind_data();
    void citationIsQueuedForAnySelectedKind();

    void existingNoteIsOpenedWithoutWriting();
    void missingNoteIsCreatedAndSelected();
    void preconditions_data();
    void preconditions();
    void bindTurnsTheInboxCardIntoTheNote();
    void reconcileFiltersTheMainBoxToTheNote();
    void discardTrashesTheNoteAndSelectsANeighbour();
    void discardWhileSearchingTakesTheRowsOfTheFilter();
    void confirmedDiscardTakesTheNoteAsItIsThen_data();
    void confirmedDiscardTakesTheNoteAsItIsThen();

    void webAddresses_data();
    void webAddresses();
    void doiAddresses_data();
    void doiAddresses();
    void attachmentPaths_data();
    void attachmentPaths();
    void attachmentsAreCheckedBeforeHandOver();
};

void LiteratureNoteCommandsTest::citationNeedsASelection()
{
    TestWorkbench window;
    window.workbench->literatureNoteCommands().insertBibTeXCitation(entry(QStringLiteral("doe99")), false);
    QCOMPARE(window.errorMessage(), QStringLiteral("Select a note before inserting a citation."));
    // A refused citation must not leave a request behind that a card selected later could pick up.
    QCOMPARE(window.state().pendingCardBodyInsertion(), std::nullopt);
}

void LiteratureNoteCommandsTest::citationIsQueuedForAnySelectedKind_data()
{
    QTest::addColumn<QString>("file");
    // The kind travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withLocator");
    QTest::addColumn<QString>("text");
    QTest::newRow("placed, plain") << "cards/1--one.md" << int(CardFieldItem::Kind::placed) << false << "[@doe99]";
    // With a locator the text ends in "p. " before the bracket, leaving room for the page number.
    QTest::newRow("inbox, with page") << "cards/20260101000000--inbox.md" << int(CardFieldItem::Kind::unplaced)
                                      << true << "[@doe99, p. ]";
    QTest::newRow("pending note") << "cards/pending--draft.md" << int(CardFieldItem::Kind::pendingLiterature)
                                  << false << "[@doe99]";
}

void LiteratureNoteCommandsTest::citationIsQueuedForAnySelectedKind()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(bool, withLocator);
    QFETCH(QString, text);
    TestWorkbench window(filesWithPendingNote());
    // The ID is put together from kind and path, so one test body serves placed, inbox and pending
    // cards alike.
    const ID target{CardFieldItem::Kind(kind), window.path(file)};
    window.state().setSelectedCardFieldItemID(target);
    window.workbench->literatureNoteCommands().insertBibTeXCitation(entry(QStringLiteral("doe99")), withLocator);
    // The command leaves a request in the state, and the request is there as soon as the call
    // returns, so no settle() is needed.
    const std::optional<PendingCardBodyInsertion> &insertion = window.state().pendingCardBodyInsertion();
    QVERIFY(insertion.has_value());
    QCOMPARE(insertion->text, text);
    // The request names the card that was selected at the time of the call, so it does not depend
    // on the selection staying put.
    QCOMPARE(insertion->targetID, target);
    QCOMPARE(insertion->placement, PendingCardBodyInsertion::Placement::beforeTrailingAttachments);
    QCOMPARE(window.state().mainBoxFocusMode(), MainBoxFocusMode::body);
}

void LiteratureNoteCommandsTest::existingNoteIsOpenedWithoutWriting()
{
    TestWorkbench window;
    const QStringList before = cardFiles(window);
    // The key is in upper case while the file is smith2020--paper.md: the note is found regardless
    // of case, and the query keeps the spelling passed in.
    window.workbench->literatureNoteCommands().openOrCreateLiteratureNote(entry(QStringLiteral("SMITH2020")));
    // Compared before settle(): a note that exists is selected within the call.
    QCOMPARE(window.state().selectedCardFieldItemID(),
        std::optional(ID::literature(window.path(QStringLiteral("cards/smith2020--paper.md")))));
    QCOMPARE(window.state().selectedContextRailTab(), ContextRailTab::bib);
    QCOMPARE(window.state().bibQuery(), QStringLiteral("SMITH2020"));
    // Settling first gives a write that was still queued the time to show up in the file list.
    window.settle();
    QCOMPARE(cardFiles(window), before);
    QCOMPARE(window.errorMessage(), QString());
}

void LiteratureNoteCommandsTest::missingNoteIsCreatedAndSelected()
{
    TestWorkbench window;
    window.workbench->literatureNoteCommands().openOrCreateLiteratureNote(entry(QStringLiteral("doe99")));
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(window.state().selectedContextRailTab(), ContextRailTab::bib);
    QCOMPARE(window.state().bibQuery(), QStringLiteral("doe99"));
    const std::optional<LiteratureNote> selected = window.state().selectedLiteratureNote();
    // Ends the test here if nothing is selected, before the optional is dereferenced below.
    QVERIFY(selected.has_value());
    QCOMPARE(selected->citekey, QStringLiteral("doe99"));
    // The member holds a plain path, despite its name, and can go to the file functions as it is.
    QVERIFY(QFileInfo::exists(selected->fileURL));
}

void LiteratureNoteCommandsTest::preconditions_data()
{
    // The number is decoded by the switch in preconditions(): 0 opens, 1 binds, 2 reconciles and 3
    // discards.
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("withVault");
    QTest::addColumn<QString>("message");
    // Without a vault, the vault comes first whatever is selected.
    QTest::newRow("open, no vault") << 0 << false << "Open a vault before opening a literature note.";
    QTest::newRow("bind, no vault") << 1 << false << "Open a vault before binding a literature note.";
    // A placed card is selected in all the rows, so with a vault open this one is refused for the
    // kind of card. Opening and discarding have no such row, as they are told their entry or note
    // directly.
    QTest::newRow("bind, placed card selected") << 1 << true << "Select an inbox note before binding it to a source.";
    QTest::newRow("reconcile, no vault") << 2 << false << "Open a vault before reconciling a pending literature note.";
    QTest::newRow("reconcile, placed card selected")
        << 2 << true << "Select a pending literature note before reconciling it to a source.";
    QTest::newRow("discard, no vault") << 3 << false << "Open a vault before discarding a pending literature note.";
}

void LiteratureNoteCommandsTest::preconditions()
{
    QFETCH(int, command);
    QFETCH(bool, withVault);
    QFETCH(QString, message);
    TestWorkbench window;
    Workbench *workbench = window.workbench.get();
    // Declared outside the if, so that the workbench lives as long as the plain pointer set to it.
    std::unique_ptr<Workbench> noVault;
    if (!withVault) {
        // A second workbench without a vault, given the desktop parts of the first. The window
        // stays alive beside it, and its card files are the ones compared at the end.
        noVault = std::make_unique<Workbench>(std::nullopt);
        noVault->setDesktop(window.panels, window.opener);
        workbench = noVault.get();
    }
    // The path comes from the window's vault even when the workbench has none. A card is thus
    // selected in each row, and the message about the vault still has to win.
    workbench->state().setSelectedCardFieldItemID(window.placed(QStringLiteral("cards/1--one.md")));
    const QStringList before = cardFiles(window);
    LiteratureNoteCommands &commands = workbench->literatureNoteCommands();
    switch (command) {
    case 0: commands.openOrCreateLiteratureNote(entry(QStringLiteral("doe99"))); break;
    case 1: commands.bindInboxToLiteratureNote(entry(QStringLiteral("doe99"))); break;
    case 2: commands.reconcilePendingLiteratureNote(entry(QStringLiteral("doe99"))); break;
    // An empty note will do here: the one discard row has no vault, and the refusal comes before
    // the note matters.
    default: commands.discardPendingLiteratureNote(PendingLiteratureNote{}); break;
    }
    // The refusal is there when the call returns. Settling comes after it, to catch a write that
    // was started all the same.
    QCOMPARE(workbench->state().cardError()->message, message);
    QCOMPARE(workbench->state().cardError()->title, QStringLiteral("Card Error"));
    window.settle();
    QCOMPARE(cardFiles(window), before);
}

void LiteratureNoteCommandsTest::bindTurnsTheInboxCardIntoTheNote()
{
    TestWorkbench window;
    const QString inbox = window.path(QStringLiteral("cards/20260101000000--inbox.md"));
    window.state().setSelectedCardFieldItemID(ID::unplaced(inbox));
    window.workbench->literatureNoteCommands().bindInboxToLiteratureNote(entry(QStringLiteral("doe99")));
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    const std::optional<LiteratureNote> note = window.state().selectedLiteratureNote();
    QVERIFY(note.has_value());
    QCOMPARE(note->citekey, QStringLiteral("doe99"));
    // The note carries the inbox card's id, so it is that card turned into a note and not a new
    // one beside it.
    QCOMPARE(note->uuid, QStringLiteral("UUID-INBOX"));
    QCOMPARE(window.state().vaultIndex().unplacedCard(inbox), std::nullopt);
    QCOMPARE(window.state().bibQuery(), QStringLiteral("doe99"));

    // The key now has a note: a second bind shows the writer's error alone.
    window.state().setCardError(std::nullopt);
    // Error and selection are cleared so that what is compared at the end can come from the second
    // bind alone.
    window.state().setSelectedCardFieldItemID(std::nullopt);
    // Written straight to disk, so the index does not know the card until load() has run. The bind
    // needs an inbox card selected.
    write(window.path(QStringLiteral("cards/20260102000000--more.md")),
        inboxCardFile(QStringLiteral("More"), QStringLiteral("UUID-MORE")));
    window.load(ID::unplaced(window.path(QStringLiteral("cards/20260102000000--more.md"))));
    // DOE99 counts as the same citekey as doe99, and the message repeats it in the spelling passed
    // in.
    window.workbench->literatureNoteCommands().bindInboxToLiteratureNote(entry(QStringLiteral("DOE99")));
    window.settle();
    QCOMPARE(window.errorMessage(), QStringLiteral("A literature note already exists for this citekey: DOE99."));
}

void LiteratureNoteCommandsTest::reconcileFiltersTheMainBoxToTheNote()
{
    TestWorkbench window(filesWithPendingNote());
    window.state().setSelectedCardFieldItemID(
        ID::pendingLiterature(window.path(QStringLiteral("cards/pending--draft.md"))));
    window.workbench->literatureNoteCommands().reconcilePendingLiteratureNote(entry(QStringLiteral("Doe2021")));
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    // The filter is built from the key as passed in, capital letter included.
    QCOMPARE(window.state().mainBoxFilterText(), QStringLiteral("l:Doe2021"));
    QCOMPARE(window.state().selectedContextRailTab(), ContextRailTab::bib);
    const std::optional<LiteratureNote> note = window.state().selectedLiteratureNote();
    QVERIFY(note.has_value());
    // The finished note keeps the id P1 of the pending one.
    QCOMPARE(note->uuid, QStringLiteral("P1"));
    QVERIFY(window.state().vaultIndex().pendingLiteratureNotes().isEmpty());
    // S1 was the manifest's one source. With it reconciled the file itself goes, rather than
    // staying behind with an empty list.
    QVERIFY(!QFile::exists(window.path(QStringLiteral("bibliography-import/manifest.json"))));
}

void LiteratureNoteCommandsTest::discardTrashesTheNoteAndSelectsANeighbour()
{
    TestWorkbench window(filesWithPendingNote());
    // A copy taken before the discard, so that its path and id can still be compared once the note
    // is gone.
    const std::optional<PendingLiteratureNote> pending = window.state().vaultIndex().pendingLiteratureNote(
        window.path(QStringLiteral("cards/pending--draft.md")));
    QVERIFY(pending.has_value());
    const ID pendingID = ID::pendingLiterature(pending->id);
    // The note is the only item listed: nothing is selected afterwards.
    window.state().setMainBoxFilterText(QStringLiteral("s:Draft"));
    const QList<CardFieldItem> listed = window.workbench->focusMovement().filteredMainBoxItems();
    // Makes sure of the premise: with one row listed, the note has no neighbour to pass the
    // selection to.
    QCOMPARE(listed.size(), 1);
    window.state().setSelectedCardFieldItemID(pendingID);
    // With nothing selected afterwards there is no row to scroll to, so the count must not rise.
    const int scrolls = window.state().mainBoxScrollRequest();

    window.workbench->literatureNoteCommands().discardPendingLiteratureNote(*pending);
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QVERIFY(!QFile::exists(pending->fileURL));
    QCOMPARE(window.state().vaultIndex().pendingLiteratureNote(pending->id), std::nullopt);
    QCOMPARE(window.state().selectedCardFieldItemID(), std::nullopt);
    QCOMPARE(window.state().mainBoxScrollRequest(), scrolls);
}

// A vault of more cards than are searched at once: a filter over them is
// searched beside the window, which lists the results of the filter before
// meanwhile, here the two pending notes. A discard confirmed then takes
// its neighbour from the rows of the filter as typed, which lists neither
// note: the rows still listed used to decide it and selected the other.
void LiteratureNoteCommandsTest::discardWhileSearchingTakesTheRowsOfTheFilter()
{
    QMap<QString, QByteArray> files = filesWithPendingNote();
    // Works on a copy of the note's text. The new id P2 makes the second file a note of its own,
    // though both name the source S1.
    files.insert(QStringLiteral("cards/pending--second.md"), QByteArray(pendingNote).replace("P1", "P2"));
    // Adds 2049 cards, numbers 2 to 2050, to get past the number searched at once. It starts at 2
    // because the default files already hold card 1.
    for (int address = 2; address <= 2050; ++address) {
        const QString number = QString::number(address);
        files.insert(QStringLiteral("cards/") + number + QStringLiteral("--filler.md"),
            placedCardFile(number, QStringLiteral("Filler"), QStringLiteral("UUID-") + number));
    }
    TestWorkbench window(files);
    const std::optional<PendingLiteratureNote> pending = window.state().vaultIndex().pendingLiteratureNote(
        window.path(QStringLiteral("cards/pending--draft.md")));
    QVERIFY(pending.has_value());
    window.state().setSelectedCardFieldItemID(ID::pendingLiterature(pending->id));
    MainBoxFocusMovement &focusMovement = window.workbench->focusMovement();
    window.state().setMainBoxFilterText(QStringLiteral("s:"));
    // The bare prefix lists both pending notes. These are the rows that stay on show while the
    // next filter is searched.
    QCOMPARE(focusMovement.filteredMainBoxItems().size(), 2);
    window.state().setMainBoxFilterText(QStringLiteral("filler"));
    // Still the two notes: the fillers are searched for beside the window.
    QCOMPARE(focusMovement.filteredMainBoxItems().size(), 2);

    // Created before the discard, because a spy records just what is emitted after it is
    // connected, and the results can arrive as soon as events are handled.
    QSignalSpy arrived(&window.workbench->mainBoxSearch(), &MainBoxSearch::resultsArrived);
    window.workbench->literatureNoteCommands().discardPendingLiteratureNote(*pending);
    // Runs the event loop until the results are in, for five seconds at most. Until then the rows
    // of the typed filter are not known.
    QVERIFY(arrived.wait());
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QVERIFY(!QFile::exists(pending->fileURL));
    // The rows are fillers, and the discarded note has no place among them from which to count a
    // neighbour. Selecting pending--second.md would mean the old rows were used.
    QCOMPARE(window.state().selectedCardFieldItemID(), std::nullopt);
}

// The discard's confirmation may stand open while the note's file is
// renamed, by another program or by a save of its title: the note goes
// under its new name. A note that went leaves nothing to discard.
void LiteratureNoteCommandsTest::confirmedDiscardTakesTheNoteAsItIsThen_data()
{
    // Picks the branch taken in the test between asking and confirming.
    QTest::addColumn<QString>("change");
    QTest::newRow("renamed elsewhere") << "rename";
    QTest::newRow("renamed by a title save") << "title";
    QTest::newRow("removed elsewhere") << "remove";
}

void LiteratureNoteCommandsTest::confirmedDiscardTakesTheNoteAsItIsThen()
{
    QFETCH(QString, change);
    TestWorkbench window(filesWithPendingNote());
    // The cards expected at the end, listed before the change and without the note. Comparing with
    // this list catches a note left under a new name as well as a wrong card taken.
    QStringList otherCards = cardFiles(window);
    otherCards.removeAll(QStringLiteral("pending--draft.md"));
    const std::optional<PendingLiteratureNote> asked = window.state().vaultIndex().pendingLiteratureNote(
        window.path(QStringLiteral("cards/pending--draft.md")));
    QVERIFY(asked.has_value());
    if (change == QLatin1String("title")) {
        // The save goes through the workbench and renames the file to suit the new title, while
        // the copy in asked keeps the old path.
        window.workbench->cardSaves().updatePendingLiteratureNoteTitle(*asked, QStringLiteral("Second draft"));
        window.settle();
        QVERIFY(!QFile::exists(asked->fileURL));
    } else {
        if (change == QLatin1String("remove"))
            QVERIFY(QFile::remove(asked->fileURL));
        else
            QVERIFY(QFile::rename(asked->fileURL, window.path(QStringLiteral("cards/pending--moved.md"))));
        // The file was changed behind the workbench's back, so the index has to be loaded again to
        // learn of it.
        window.load();
    }
    // Confirms the starting point of the discard: one note under its new name, or none if it was
    // removed.
    QCOMPARE(window.state().vaultIndex().pendingLiteratureNotes().size(), change == QLatin1String("remove") ? 0 : 1);

    // In all three rows the path in asked no longer exists. The note has to be found by something
    // other than that path, and finding none is not an error.
    window.workbench->literatureNoteCommands().discardPendingLiteratureNote(*asked);
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(cardFiles(window), otherCards);
    QVERIFY(window.state().vaultIndex().pendingLiteratureNotes().isEmpty());
    // The hand-off entry goes with the note; a note that went took nothing.
    QCOMPARE(QFile::exists(window.path(QStringLiteral("bibliography-import/manifest.json"))),
        change == QLatin1String("remove"));
}

void LiteratureNoteCommandsTest::webAddresses_data()
{
    // The vault's folder is known once the window exists, so rows write <dir> for it and the test
    // fills it in.
    QTest::addColumn<QString>("url");      // null: no field
    QTest::addColumn<QString>("expected"); // empty: nothing opened
    QTest::addColumn<QString>("message");
    QTest::newRow("web address, blanks trimmed") << " https://example.org/a \n" << "https://example.org/a" << "";
    // A null string leaves the field out altogether, while the next row has the field with nothing
    // but blanks in it. Both end in the same message.
    QTest::newRow("no field") << QString() << "" << "BibTeX entry has no URL target: k1";
    QTest::newRow("blanks only") << "   " << "" << "BibTeX entry has no URL target: k1";
    QTest::newRow("no address") << "not an address" << "" << "BibTeX entry has no URL target: k1";
    QTest::newRow("desktop entry") << "file://<dir>/run.desktop" << ""
                                   << "Will not open a program, script or desktop entry: file://<dir>/run.desktop";
    // The name ends in .pdf, but the file starts with "#!/bin/sh": the content decides, not the
    // name.
    QTest::newRow("script under a document's name") << "file://<dir>/paper.pdf" << ""
                                                     << "Will not open a program, script or desktop entry: file://<dir>/paper.pdf";
    // The test gives this file the owner's execute permission, and it is opened all the same. The
    // permission alone does not make it a program.
    QTest::newRow("a document") << "file://<dir>/notes.txt" << "file://<dir>/notes.txt" << "";
}

void LiteratureNoteCommandsTest::webAddresses()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    TestWorkbench window;
    // The files are written after the window is built and need no load(), since the command is
    // given their addresses and not index items.
    write(window.path(QStringLiteral("run.desktop")), "[Desktop Entry]\nType=Application\nExec=touch /tmp/x\n");
    write(window.path(QStringLiteral("paper.pdf")), "#!/bin/sh\necho hi\n");
    write(window.path(QStringLiteral("notes.txt")), "Plain notes.\n");
    QFile(window.path(QStringLiteral("notes.txt"))).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The placeholder is filled in for the input and for both expected texts, so a refusal can be
    // compared with its full address.
    url.replace(QStringLiteral("<dir>"), window.vault());
    expected.replace(QStringLiteral("<dir>"), window.vault());
    message.replace(QStringLiteral("<dir>"), window.vault());
    QMap<QString, QString> fields;
    if (!url.isNull())
        fields.insert(QStringLiteral("url"), url);
    window.workbench->literatureNoteCommands().openBibTeXURL(entry(QStringLiteral("k1"), fields));
    // Compared right after the call, without settle(): the opener has the address by then. A
    // refused row expects an empty list, so nothing may be opened along with the message.
    QCOMPARE(window.opener->opened, expected.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(expected)});
    QCOMPARE(window.errorMessage(), message);
}

void LiteratureNoteCommandsTest::doiAddresses_data()
{
    QTest::addColumn<QString>("doi");      // null: no field
    QTest::addColumn<QString>("expected"); // empty: none
    QTest::newRow("plain") << "10.1000/xyz123" << "https://doi.org/10.1000/xyz123";
    // Trimming comes first, so the outer blank and newline vanish. In what is left ";" becomes %3B
    // and the inner blank %20, while the slash and the parentheses stay.
    QTest::newRow("semicolon and blank encoded") << " 10.1002/(SICI)1097;4571 x\n"
                                                 << "https://doi.org/10.1002/(SICI)1097%3B4571%20x";
    QTest::newRow("a resolver address is kept as written") << "https://doi.org/10.1/a"
                                                           << "https://doi.org/https://doi.org/10.1/a";
    QTest::newRow("blank") << "  " << "";
    QTest::newRow("missing") << QString() << "";
}

void LiteratureNoteCommandsTest::doiAddresses()
{
    QFETCH(QString, doi);
    QFETCH(QString, expected);
    QMap<QString, QString> fields;
    if (!doi.isNull())
        fields.insert(QStringLiteral("doi"), doi);
    const std::optional<QUrl> url = bibTeXDOIURL(entry(QStringLiteral("k1"), fields));
    // The encoded form is needed for the comparison, as the default text form of a QUrl would show
    // %20 as a blank. No address is compared as an empty string.
    QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);

    TestWorkbench window;
    window.workbench->literatureNoteCommands().openBibTeXDOI(entry(QStringLiteral("k1"), fields));
    // Counting is enough here, because the address itself has been compared above.
    QCOMPARE(window.opener->opened.size(), expected.isEmpty() ? 0 : 1);
    QCOMPARE(window.errorMessage(), expected.isEmpty() ? QStringLiteral("BibTeX entry has no DOI target: k1") : QString());
}

void LiteratureNoteCommandsTest::attachmentPaths_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected"); // empty: none
    // Resolved from the folder of the BibTeX file, not from the file itself:
    // /v/bibliography/library.bib and papers/a.pdf give /v/bibliography/papers/a.pdf.
    QTest::newRow("relative to the BibTeX file") << "papers/a.pdf" << "/v/bibliography/papers/a.pdf";
    // The ".." is worked out and not left in the result: one step up from /v/bibliography is /v.
    QTest::newRow("up one folder") << "../a.pdf" << "/v/a.pdf";
    QTest::newRow("absolute") << " /elsewhere/b.pdf " << "/elsewhere/b.pdf";
    // A file address loses its scheme and is decoded, so %20 turns into a blank in the path.
    QTest::newRow("file address") << "file:///x/My%20Paper.pdf" << "/x/My Paper.pdf";
    QTest::newRow("blank") << " \n" << "";
}

void LiteratureNoteCommandsTest::attachmentPaths()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    // None of these folders has to exist: the path is worked out from the text, and whether there
    // is a file is left to the commands.
    const BibTeXEntry bib = entry(QStringLiteral("k1"), {}, QStringLiteral("/v/bibliography/library.bib"));
    QCOMPARE(bibTeXAttachmentPath(bib, raw).value_or(QString()), expected);
}

void LiteratureNoteCommandsTest::attachmentsAreCheckedBeforeHandOver()
{
    TestWorkbench window;
    write(window.path(QStringLiteral("bibliography/papers/a.pdf")), "%PDF-1.4\n");
    // No file extension here, so the first line is what marks it as a script.
    write(window.path(QStringLiteral("bibliography/papers/tool")), "#!/bin/sh\necho hi\n");
    const BibTeXEntry bib = entry(QStringLiteral("k1"), {}, window.path(QStringLiteral("bibliography/library.bib")));
    LiteratureNoteCommands &commands = window.workbench->literatureNoteCommands();

    // Both commands are issued before either result is looked at, so opening and revealing the
    // same file must not get in each other's way.
    commands.openBibTeXAttachment(bib, BibTeXAttachment{QStringLiteral("papers/a.pdf"), 0});
    commands.revealBibTeXAttachment(bib, BibTeXAttachment{QStringLiteral("papers/a.pdf"), 0});
    // Retries until the values match, because the file is checked after the call has returned.
    QTRY_COMPARE(window.opener->opened,
        QList<QUrl>{QUrl::fromLocalFile(window.path(QStringLiteral("bibliography/papers/a.pdf")))});
    QTRY_COMPARE(window.opener->revealed, QStringList{window.path(QStringLiteral("bibliography/papers/a.pdf"))});

    // The message repeats the path as written. Its three blanks are one from the message and two
    // from the start of the path.
    commands.openBibTeXAttachment(bib, BibTeXAttachment{QStringLiteral("  papers/gone.pdf"), 0});
    QTRY_COMPARE(window.errorMessage(), QStringLiteral("BibTeX attachment not found:   papers/gone.pdf"));
    commands.openBibTeXAttachment(bib, BibTeXAttachment{QStringLiteral("papers/tool"), 0});
    QTRY_VERIFY(window.errorMessage().startsWith(QStringLiteral("Will not open a program, script or desktop entry: ")));
    // A blank path is refused within the call, so a plain comparison without retries will do.
    commands.openBibTeXAttachment(bib, BibTeXAttachment{QStringLiteral(" "), 0});
    QCOMPARE(window.errorMessage(), QStringLiteral("BibTeX entry has no local attachment path: k1"));
    // Leaves time for a late hand-over. The count stays at the one PDF opened first, so neither
    // the missing file nor the script reached the opener.
    QTest::qWait(50);
    QCOMPARE(window.opener->opened.size(), 1);
}

QTEST_MAIN(LiteratureNoteCommandsTest)
#include "tst_literature_note_commands.moc"
