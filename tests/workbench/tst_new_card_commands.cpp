/*
 * Runs the new-card commands against a small vault in a temporary folder and compares the files on
 * disk with the state of the window. A test builds a Window, which writes the cards and loads
 * them, then selects a card, issues a command and waits. The waiting has two steps:
 * waitForCommandWorkers() lets the file work finish, and the event loop then brings the outcome
 * into the state, which is why success is mostly checked with QTRY macros. Refusals are compared
 * at once, since preconditions are tested before any work is handed on.
 */
#include "workbench/NewCardCommands.h"

#include "platform/FileCoordinator.h"
#include "store/CardFileGuard.h"
#include "support/OutsideWriteCoordinator.h"
#include "support/TestCommandFrame.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// One window with a small vault (4, 4a, 4b and an inbox card) and the
// new-card commands wired to recording services.
struct Window : TestCommandFrame {
    // Read by the clipboard callback when a command asks for it, so a test may set it at any time
    // after the Window is built.
    QString clipboard;
    bool referenceOpens = false;
    int referenceAsks = 0;
    int titleFocusCalls = 0;
    QStringList revealed;
    std::optional<ID> selectionAtTitleFocus;
    // Built while root, declared further down, does not exist yet. That works because services()
    // stores callbacks without calling them, and none of them reads root.
    NewCardCommands commands{state, frame, services()};

    // `cardsFolder`: the vault keeps its cards in "cards", else at the top.
    explicit Window(bool open = true, bool cardsFolder = true)
        : TestCommandFrame(open)
    {
        // The cards are written even when no vault is opened, so tests without a vault can still
        // compare the folder's listing before and after. They have to be on disk before load(), or
        // the index would start without them.
        root = cardsFolder ? dir.path() + QStringLiteral("/cards") : dir.path();
        write(root + QStringLiteral("/4--root.md"), placedCardFileText(QStringLiteral("4"), QStringLiteral("Root")));
        write(root + QStringLiteral("/4a--lamp.md"), placedCardFileText(QStringLiteral("4a"), QStringLiteral("Lamp")));
        write(root + QStringLiteral("/4b--wick.md"), placedCardFileText(QStringLiteral("4b"), QStringLiteral("Wick")));
        write(root + QStringLiteral("/20240101120000--loose.md"),
            QByteArray(":ZETTEL:\n:id: INBOX-1\n:type: inbox\n:title: Loose\n:END:\n\n# Loose\n\nNote.\n"));
        if (open)
            load();
    }
    QString root;

    // The callbacks keep a pointer to this Window, so it has to stay where it was built for as
    // long as commands may call them.
    NewCardServices services()
    {
        NewCardServices s;
        s.clipboardText = [this] { return clipboard; };
        // The question is counted whatever the answer, so a test can tell a command that asked and
        // was refused from one that did not ask.
        s.openReferenceAtPointerOrCaret = [this] {
            ++referenceAsks;
            return referenceOpens;
        };
        // Notes the selection at the moment of the call, because by the time a test looks the
        // selection could have moved on.
        s.focusTitle = [this] {
            ++titleFocusCalls;
            selectionAtTitleFocus = state.selectedCardFieldItemID();
        };
        s.revealInFileManager = [this](const QString &path) { revealed.append(path); };
        return s;
    }

    void select(const ID &id) { state.setSelectedCardFieldItemID(id); }
    QString path(const QString &name) const { return root + QLatin1Char('/') + name; }
    ID placed(const QString &name) const { return ID::placed(path(name)); }
    // Sorted by name, so two listings can be compared directly. Files without the .md ending and
    // subfolders are left out.
    QStringList files() const { return QDir(root).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name); }
};

// The whole text of a fresh card, anchored at both ends so that an extra header line or any body
// text fails the match. Group 1 is the address. Group 2 is the creation time, and the \2 after it
// demands that the updated time be the very same text.
const QRegularExpression newZettelText(QStringLiteral(
    "^:ZETTEL:\n:id: [0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\n:type: zettel\n:zettel-id: (\\w+)\n"
    ":title: Untitled card\n:created: (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ)\n:updated: \\2\n:END:\n\n"
    "# Untitled card\n\n$"));

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once for each row.
class NewCardCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Has to come before the first Window, so that standard locations asked for later are the test
    // ones and not the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test and each data row, so settings stored by one cannot change the outcome
    // of the next.
    void init() { QSettings().clear(); }

    void newZettel_data();
    void newZettel();
    void newZettelGoesToTheTopFolderWithoutCardsFolder();
    void newZettelOutlivesARefreshReadingMeanwhile();
    void titleFocusWaitsForTheNewZettelOnly();
    void silentWithoutProposal_data();
    void silentWithoutProposal();
    void underThisOpensReferenceInstead();
    void takenFileNameIsReported();
    void newZettelNeedsAVault();
    void newZettelIsNotTakenFromAnotherProgram();

    void inboxCardFromFilter();
    void inboxCardPreconditions_data();
    void inboxCardPreconditions();
    void inboxCardFromClipboard();

    void revealCurrentCard_data();
    void revealCurrentCard();
    void stageSelectionForIndex();
};

// Both rows start from 4a. Below it nothing exists, and since digits and letters take turns in an
// address, its first child is 4a1.
void NewCardCommandsTest::newZettel_data()
{
    QTest::addColumn<bool>("under");
    QTest::addColumn<QString>("address");
    QTest::newRow("under this") << true << QStringLiteral("4a1");
    // 4b is taken: the next free one on the level.
    QTest::newRow("beside this") << false << QStringLiteral("4c");
}

// Follows one new card through every place it has to show up: the file, the index, the selection,
// the placement anchor, the scroll target and, last, the title focus.
void NewCardCommandsTest::newZettel()
{
    QFETCH(bool, under);
    QFETCH(QString, address);
    Window window;
    window.select(window.placed(QStringLiteral("4a--lamp.md")));
    window.state.setMainBoxFilterText(QStringLiteral("lamp"));
    // The request is a running counter that may already have moved during loading, so the test
    // compares against this value and not against a fixed number.
    const int scrollRequest = window.state.mainBoxScrollRequest();
    under ? window.commands.createContinueCommand() : window.commands.createSiblingCommand();
    // After this the file is written, but the window learns of it through the event loop, which
    // the QTRY below keeps turning.
    window.frame.waitForCommandWorkers();

    const QString name = address + QStringLiteral("--untitled-card.md");
    const QString path = window.path(name);
    QTRY_COMPARE(window.state.selectedCardFieldItemID(), std::optional(ID::placed(path)));
    // Read from disk, not from the index, so this checks what was really written. For the row
    // "under this" the captured address is 4a1.
    const auto match = newZettelText.match(QString::fromUtf8(contents(window.root + QLatin1Char('/') + name)));
    QVERIFY(match.hasMatch());
    QCOMPARE(match.captured(1), address);
    // The filter "lamp" does not occur in "Untitled card", so leaving it in place would have
    // hidden the new row.
    QCOMPARE(window.state.mainBoxFilterText(), QString());
    QCOMPARE(window.state.vaultIndex().card(path)->zettelID, address);
    QCOMPARE(window.state.selectedPlacementAnchorID(), std::optional(path));
    // Target and counter go together: the target says which row to show, and the raised counter
    // marks a new request.
    QCOMPARE(window.state.mainBoxScrollTargetID(), std::optional(ID::placed(path)));
    QCOMPARE(window.state.mainBoxScrollRequest(), scrollRequest + 1);
    // No refresh follows the new card.
    QVERIFY(!window.indicator.isArmed());
    // The card is selected but its title has no focus yet: the focus follows after a delay, and
    // the next line waits for it.
    QCOMPARE(window.titleFocusCalls, 0);
    QTRY_COMPARE(window.titleFocusCalls, 1);
    // The focus came after the selection had moved to the new card. Had it come earlier, 4a's
    // title would have been focused.
    QCOMPARE(window.selectionAtTitleFocus, std::optional(ID::placed(path)));
    QVERIFY(!window.state.cardError());
}

// The new card goes into the index at once, and its file's arrival is
// delivered later like any change on disk. A refresh of outside changes
// that was reading the disk when the card went in used to land without it:
// the card left the Main Box until its own report, and the selection went
// back to another card, whose title then took what was typed for the new
// one.
void NewCardCommandsTest::newZettelOutlivesARefreshReadingMeanwhile()
{
    Window window;
    // Enough cards that reading them again outlasts writing the new one.
    QSet<QString> changed;
    // A thousand files, addressed 100 to 1099. The numbers stay clear of 4 and its children, so
    // the proposal under 4a is still 4a1.
    for (int n = 100; n < 1100; ++n) {
        changed.insert(window.path(QStringLiteral("%1--filler.md").arg(n)));
        write(window.path(QStringLiteral("%1--filler.md").arg(n)),
            placedCardFileText(QString::number(n), QStringLiteral("Filler")));
    }
    // The constructor loaded just the first four cards. Loading again makes the fillers known, so
    // the refresh later finds them as changed cards and not as new ones.
    window.load();
    window.select(window.placed(QStringLiteral("4a--lamp.md")));
    // Another program changed them all.
    window.delivery.schedule(window.dir.path(), changed);
    // Turns the event loop until the refresh has visibly begun. WaitForMoreEvents sleeps between
    // events instead of spinning.
    while (!window.indicator.isArmed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    window.commands.createContinueCommand();
    window.frame.waitForCommandWorkers();
    // Delivers what the worker has posted and returns at once. Waiting with a QTRY here could turn
    // the loop long enough for the refresh to land first.
    QCoreApplication::sendPostedEvents();
    const ID created = window.placed(QStringLiteral("4a1--untitled-card.md"));
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(created));
    // Guards the test itself: if the refresh is already over, the two did not overlap and the
    // checks below would prove nothing.
    QVERIFY2(window.delivery.isPending(), "the refresh landed before the new card went in");

    // A long limit, because the refresh reads a thousand cards again.
    QTRY_VERIFY_WITH_TIMEOUT(!window.delivery.isPending(), 20000);
    // The refresh read the disk around the time the card was written, yet its result must neither
    // drop the card from the index nor move the selection.
    QVERIFY(window.state.vaultIndex().card(window.path(QStringLiteral("4a1--untitled-card.md"))));
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(created));
}

// The title focus comes a moment after the new card is selected. Keys
// that moved the selection on meanwhile keep the keyboard where they took
// it: another card's title would take what is typed next.
void NewCardCommandsTest::titleFocusWaitsForTheNewZettelOnly()
{
    Window window;
    window.select(window.placed(QStringLiteral("4a--lamp.md")));
    window.commands.createContinueCommand();
    window.frame.waitForCommandWorkers();
    const ID created = window.placed(QStringLiteral("4a1--untitled-card.md"));
    QTRY_COMPARE(window.state.selectedCardFieldItemID(), std::optional(created));
    // The focus is due but has not happened, so the selection can still move on in time. Without
    // this check a focus that came too early would go unnoticed as such.
    QCOMPARE(window.titleFocusCalls, 0);

    const ID next = window.placed(QStringLiteral("4b--wick.md"));
    window.select(next);
    // There is no event to wait for when the focus is expected to stay away. Three times the delay
    // leaves ample room for a focus that was still scheduled to show itself.
    QTest::qWait(3 * NewCardCommands::titleFocusDelayMs);
    QCOMPARE(window.titleFocusCalls, 0);
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(next));
}

void NewCardCommandsTest::newZettelGoesToTheTopFolderWithoutCardsFolder()
{
    // The second argument puts the cards at the top of the vault, with no cards folder beside
    // them.
    Window window(true, false);
    window.select(window.placed(QStringLiteral("4--root.md")));
    window.commands.createContinueCommand();
    window.frame.waitForCommandWorkers();
    // The selected card is 4 and its children 4a and 4b are taken, so the new card under it
    // becomes 4c, in the same folder as the others.
    QTRY_COMPARE(window.state.selectedCardFieldItemID(), std::optional(window.placed(QStringLiteral("4c--untitled-card.md"))));
    // The command has to use the folder the vault already has and must not create a cards folder
    // on the way.
    QVERIFY(!QDir(window.dir.path() + QStringLiteral("/cards")).exists());
    QVERIFY(window.files().contains(QStringLiteral("4c--untitled-card.md")));
}

void NewCardCommandsTest::silentWithoutProposal_data()
{
    QTest::addColumn<std::optional<ID>>("selection");
    QTest::newRow("inbox card") << std::optional(ID::unplaced(QStringLiteral("INBOX-1")));
    QTest::newRow("nothing") << std::optional<ID>();
}

void NewCardCommandsTest::silentWithoutProposal()
{
    QFETCH(std::optional<ID>, selection);
    Window window;
    // Set directly, because select() takes an ID and could not express that nothing is selected.
    window.state.setSelectedCardFieldItemID(selection);
    const QStringList before = window.files();
    window.commands.createContinueCommand();
    window.commands.createSiblingCommand();
    // With nothing expected to happen there is no condition to poll for, so the window is left to
    // settle before the checks for no change.
    window.settle();
    QCOMPARE(window.files(), before);
    QVERIFY(!window.state.cardError());
    QCOMPARE(window.state.selectedCardFieldItemID(), selection);
}

// When a reference opens at the pointer or caret, the continue command ends there. The sibling
// command still creates its card, which shows that the two differ.
void NewCardCommandsTest::underThisOpensReferenceInstead()
{
    Window window;
    window.select(window.placed(QStringLiteral("4a--lamp.md")));
    window.referenceOpens = true;
    const QStringList before = window.files();
    window.commands.createContinueCommand();
    // Beside This never asks.
    window.commands.createSiblingCommand();
    window.frame.waitForCommandWorkers();
    QCOMPARE(window.referenceAsks, 1);
    QTRY_VERIFY(window.files().contains(QStringLiteral("4c--untitled-card.md")));
    // Exactly one more file. Had the first command gone on after opening the reference, 4a1 would
    // be there as well and the count would be two higher.
    QCOMPARE(window.files().size(), before.size() + 1);
}

void NewCardCommandsTest::takenFileNameIsReported()
{
    Window window;
    // A file of the proposed name that the index does not know yet.
    write(window.root + QStringLiteral("/4a1--untitled-card.md"), QByteArray("outside\n"));
    window.select(window.placed(QStringLiteral("4a--lamp.md")));
    // Kept by value, so the comparison at the end is against the index as it was before the
    // command.
    const VaultIndex index = window.state.vaultIndex();
    window.commands.createContinueCommand();
    window.frame.waitForCommandWorkers();
    // The clash comes to light when the file is written, so unlike a failed precondition the
    // message arrives later and has to be waited for.
    QTRY_COMPARE(window.errorMessage(),
        QStringLiteral("A Main Box file already exists with this name: 4a1--untitled-card.md."));
    QCOMPARE(window.state.cardError()->title, QStringLiteral("Card Error"));
    // The other file keeps its bytes: the command refuses the name and does not overwrite what is
    // there.
    QCOMPARE(contents(window.root + QStringLiteral("/4a1--untitled-card.md")), QByteArray("outside\n"));
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(window.placed(QStringLiteral("4a--lamp.md"))));
    QCOMPARE(window.state.vaultIndex(), index);
}

// Another program writes the new Zettel's file before this program reads
// it back. The card returned is the one written, so the next save's guard
// finds the file changed and keeps the other program's version aside.
void NewCardCommandsTest::newZettelIsNotTakenFromAnotherProgram()
{
    // Calls the writing function directly instead of going through a Window, since the moment
    // between writing and reading back has to be controlled exactly.
    QTemporaryDir vault;
    QVERIFY(QDir().mkpath(vault.filePath(QStringLiteral("cards"))));
    const QString path = vault.filePath(QStringLiteral("cards/4a1--untitled-card.md"));
    // The same address as the new card but another title, so the title tells which version was
    // returned.
    const QByteArray theirs
        = placedCardFileText(QStringLiteral("4a1"), QStringLiteral("Theirs"), QStringLiteral("Body"));
    OutsideWriteCoordinator elsewhere(path, theirs, OutsideWriteCoordinator::Moment::beforeRead);
    // Puts the coordinator in place until the end of the test. It is declared after elsewhere and
    // therefore goes first, so elsewhere outlives its use.
    const ScopedFileCoordinator scope(elsewhere);
    MethodActionProposal proposal;
    proposal.proposedID = QStringLiteral("4a1");
    const QDateTime now = QDateTime::currentDateTimeUtc();

    const ZettelCard card = writeMainBoxZettel(vault.path(), proposal, now);
    // Without this the test could pass with no outside write at all, and the title check below
    // would mean nothing.
    QVERIFY(elsewhere.wrote());
    QCOMPARE(card.title, QStringLiteral("Untitled card"));
    QCOMPARE(card.fileURL, path);

    // The guard is given the card as returned. Had that been read from the other program's file,
    // the guard would find no difference and keep nothing aside.
    CardFileGuard nextSavesGuard(card, vault.path(), now);
    nextSavesGuard.beforeReplacing(path);
    QCOMPARE(nextSavesGuard.keptVersions().size(), 1);
    QCOMPARE(contents(nextSavesGuard.keptVersions().first().keptCopyURL), theirs);
}

void NewCardCommandsTest::newZettelNeedsAVault()
{
    Window window(false);
    MethodActionProposal proposal;
    proposal.proposedID = QStringLiteral("1");
    // Called with a ready proposal, because without a loaded vault there is no card to select and
    // derive one from.
    window.commands.createMainBoxZettel(proposal);
    QCOMPARE(window.errorMessage(), QStringLiteral("Open a vault before creating a Main Box Zettel."));
    // The message alone does not show that nothing was started, so any worker is waited for before
    // looking for the file.
    window.frame.waitForCommandWorkers();
    QVERIFY(!window.files().contains(QStringLiteral("1--untitled-card.md")));
}

void NewCardCommandsTest::inboxCardFromFilter()
{
    Window window;
    window.select(window.placed(QStringLiteral("4--root.md")));
    // Set to the index tab, so that the switch to nearby further down is a real change.
    window.state.setSelectedContextRailTab(ContextRailTab::index);
    window.state.setMainBoxFilterText(QStringLiteral("  first idea \n"));
    const QStringList before = window.files();
    window.commands.createInboxCard(window.state.mainBoxFilterText());
    window.settle();

    // The new file's name is not known beforehand, so it is found by taking the old names out of
    // the new listing. What remains must be one name.
    QStringList added = window.files();
    for (const QString &name : before)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    const auto selected = window.state.selectedUnplacedCard();
    QVERIFY(selected.has_value());
    // The filter "  first idea \n" loses its outer white space and gets a capital first letter. It
    // becomes the title alone, and the body stays empty.
    QCOMPARE(selected->title, QStringLiteral("First idea"));
    QCOMPARE(selected->body, QString());
    QVERIFY(selected->fileURL.endsWith(added.first()));
    QCOMPARE(window.state.mainBoxFilterText(), QString());
    QCOMPARE(window.state.selectedContextRailTab(), ContextRailTab::nearby);
    QCOMPARE(window.state.mainBoxFocusMode(), MainBoxFocusMode::body);
    QCOMPARE(window.state.pendingBodyFocusID(), window.state.selectedCardFieldItemID());
    // The new row is scrolled into view.
    QCOMPARE(window.state.mainBoxScrollTargetID(), window.state.selectedCardFieldItemID());
    QVERIFY(!window.state.cardError());
}

// An empty message in a row means that the command has to stay silent.
void NewCardCommandsTest::inboxCardPreconditions_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("fromClipboard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A blank filter is tested before the vault: silent even without one.
    QTest::newRow("blank filter, no vault") << false << false << QStringLiteral(" \n\t") << QString();
    QTest::newRow("blank filter") << true << false << QStringLiteral("  ") << QString();
    QTest::newRow("filter, no vault") << false << false << QStringLiteral("first idea")
                                      << QStringLiteral("Open a vault before creating an inbox card.");
    QTest::newRow("clipboard, no vault") << false << true << QStringLiteral("text")
                                         << QStringLiteral("Open a vault before creating an inbox card from the clipboard.");
    const QString noText = QStringLiteral("The clipboard does not contain text that can become an inbox card.");
    // A null string stands for a clipboard that holds no text. It gets the same message as text
    // made of white space alone.
    QTest::newRow("empty clipboard (image only)") << true << true << QString() << noText;
    QTest::newRow("blank clipboard") << true << true << QStringLiteral(" \n \n\t") << noText;
}

void NewCardCommandsTest::inboxCardPreconditions()
{
    QFETCH(bool, open);
    QFETCH(bool, fromClipboard);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Window window(open);
    const QStringList before = window.files();
    window.clipboard = text;
    fromClipboard ? window.commands.createInboxFromClipboard() : window.commands.createInboxCard(text);
    // Compared before any events are processed, so the refusal has to be reported within the call
    // itself.
    QCOMPARE(window.errorMessage(), message);
    if (!message.isEmpty())
        QCOMPARE(window.state.cardError()->title, QStringLiteral("Card Error"));
    window.frame.waitForCommandWorkers();
    QCOMPARE(window.files(), before);
}

void NewCardCommandsTest::inboxCardFromClipboard()
{
    Window window;
    window.state.setMainBoxFilterText(QStringLiteral("zzz"));
    // Megabytes of text: the title stays one line, the body keeps it all.
    const QString tail = QString(QStringLiteral("word ")).repeated(400000);
    // The first line is empty and the second is indented, so the title cannot simply be the first
    // line. The tail adds two million characters.
    window.clipboard = QStringLiteral("\n  ## Heading\nBody line.\n") + tail + QStringLiteral("\n\n");
    window.commands.createInboxFromClipboard();
    window.frame.waitForCommandWorkers();
    QTRY_VERIFY_WITH_TIMEOUT(window.state.selectedUnplacedCard().has_value(), 30000);
    const auto selected = window.state.selectedUnplacedCard();
    // The first line with text is "  ## Heading". The title drops both the indentation and the
    // heading marks.
    QCOMPARE(selected->title, QStringLiteral("Heading"));
    // The body keeps the heading marks and loses just the white space at its ends: the line break
    // and two spaces in front, and after the last word a space and two line breaks.
    QCOMPARE(selected->body, QStringLiteral("## Heading\nBody line.\n") + tail.trimmed());
    QCOMPARE(window.state.mainBoxFilterText(), QString());
    QCOMPARE(window.state.selectedContextRailTab(), ContextRailTab::nearby);
    QCOMPARE(window.state.pendingBodyFocusID(), std::optional(ID::unplaced(selected->id)));
}

void NewCardCommandsTest::revealCurrentCard_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("revealedName");
    const QString message = QStringLiteral("Select a card or literature note before revealing it in File Manager.");
    QTest::newRow("placed card") << QStringLiteral("placed") << QStringLiteral("4a--lamp.md");
    QTest::newRow("inbox card") << QStringLiteral("inbox") << QStringLiteral("20240101120000--loose.md");
    QTest::newRow("pending literature note") << QStringLiteral("pending") << QString();
    QTest::newRow("nothing") << QString() << QString();
}

// An empty revealedName means that the command must refuse with a message and leave the file
// manager alone.
void NewCardCommandsTest::revealCurrentCard()
{
    QFETCH(QString, selection);
    QFETCH(QString, revealedName);
    Window window;
    if (selection == QStringLiteral("placed"))
        window.select(window.placed(QStringLiteral("4a--lamp.md")));
    else if (selection == QStringLiteral("inbox"))
        window.select(ID::unplaced(window.path(QStringLiteral("20240101120000--loose.md"))));
    else if (selection == QStringLiteral("pending"))
        window.select(ID::pendingLiterature(window.path(QStringLiteral("pending.md"))));
    window.commands.revealCurrentCardInFinder();
    if (revealedName.isEmpty()) {
        QCOMPARE(window.errorMessage(),
            QStringLiteral("Select a card or literature note before revealing it in File Manager."));
        QCOMPARE(window.revealed, QStringList());
    } else {
        QCOMPARE(window.errorMessage(), QString());
        QCOMPARE(window.revealed, QStringList{window.path(revealedName)});
    }
}

void NewCardCommandsTest::stageSelectionForIndex()
{
    Window window;
    // Hidden at first, so the test can tell a call that was ignored from one that brought the
    // context into view.
    window.state.setContextVisible(false);
    window.select(ID::unplaced(window.path(QStringLiteral("20240101120000--loose.md"))));
    window.commands.stageSelectionForIndex(QStringLiteral("lamp oil"));
    QCOMPARE(window.state.indexTermDraft(), QString());
    QCOMPARE(window.state.isContextVisible(), false);

    window.select(window.placed(QStringLiteral("4a--lamp.md")));
    // Taken after the ignored call for the inbox card, so the next two checks measure the calls
    // for the placed card alone.
    const int focusRequest = window.state.indexTermFocusRequest();
    window.commands.stageSelectionForIndex(QStringLiteral("   "));
    QCOMPARE(window.state.indexTermFocusRequest(), focusRequest);
    // White space at the ends goes and each run inside becomes one space, so a selection that
    // spans lines turns into a one-line term.
    window.commands.stageSelectionForIndex(QStringLiteral("  lamp \n   oil\t"));
    QCOMPARE(window.state.indexTermDraft(), QStringLiteral("lamp oil"));
    QCOMPARE(window.state.selectedContextRailTab(), ContextRailTab::index);
    QVERIFY(window.state.isContextVisible());
    QCOMPARE(window.state.indexTermFocusRequest(), focusRequest + 1);
    // Staging fills in a draft and writes no card: the four files from the constructor are still
    // the whole vault.
    QVERIFY(window.files().size() == 4);
}

QTEST_MAIN(NewCardCommandsTest)
#include "tst_new_card_commands.moc"
