/*
 * Checks how an inbox note is deleted and how the selected card reaches the Writing Assembly and
 * the vault map. Deletion takes two steps: the first command only records a candidate in the
 * state, and the second, run once the user has confirmed, moves the file to the trash and picks
 * the next selection. Tests set up the state, run a command, let outstanding work settle and then
 * compare the state with the files on disk. The shared window writes its cards before loading
 * them, and its members must be declared in the order in which they refer to one another.
 */
#include "assembly/WritingAssemblyPersistence.h"
#include "assembly/WritingAssemblySession.h"
#include "map/VaultMapSession.h"
#include "search/CardFieldSearch.h"
#include "workbench/InboxDeletionCommands.h"
#include "workbench/MainBoxFocusMovement.h"
#include "workbench/SecondaryWindowCommands.h"

#include "support/TestCommandFrame.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// The id is built from the title: "Beta idea" gives INBOX-Beta idea. Two files written with the
// same title therefore count as the same note wherever they lie, and a different title makes a
// different note even under the same file name.
QByteArray inboxText(const QString &title)
{
    return (QStringLiteral(":ZETTEL:\n:id: INBOX-") + title + QStringLiteral("\n:title: ") + title
        + QStringLiteral("\n:type: inbox\n:END:\n\n# ") + title + QStringLiteral("\n"))
        .toUtf8();
}

// One window over card 4 and three inbox cards, with the deletion and the
// secondary-window commands; the map and the Writing Assembly are sessions
// of the test's own.
struct Window : TestCommandFrame {
    // Members are initialised in the order declared. The search comes first because the focus
    // movement refers to it, and the deletion refers to the focus movement in turn.
    MainBoxSearch search;
    MainBoxFocusMovement focusMovement{state, search};
    InboxDeletionCommands deletion{state, frame, cardSaves, focusMovement};
    WritingAssemblySession writingAssembly;
    // The loader returns an empty result, so the map reads no vault here; the tests look only at
    // the focus requests made to it.
    VaultMapSession vaultMap{[](const QString &) { return VaultMapVaultLoad(); }};
    int mapWindowOpenings = 0;
    // Must follow both sessions and the counter, whose addresses it is given.
    SecondaryWindowCommands windows{state, frame, secondaryWindows()};

    // `largestScopeSearchedAtOnce` 0: every search runs beside the main
    // thread, as a large vault's does.
    explicit Window(bool open = true, qsizetype largestScopeSearchedAtOnce = 2048)
        : TestCommandFrame(open)
        , search(largestScopeSearchedAtOnce)
    {
        // The files are written even when the window stays closed, and always before load(), which
        // can only find what is already on disk.
        write(card(QStringLiteral("4--root.md")),
            ":ZETTEL:\n:id: UUID-4\n:type: zettel\n:zettel-id: 4\n:title: Root\n:END:\n\n# Root\n");
        for (const QString &title : {QStringLiteral("Alpha idea"), QStringLiteral("Beta idea"),
                 QStringLiteral("Gamma note")})
            write(card(inboxName(title)), inboxText(title));
        // With `open` false the cards exist as files, but nothing has been loaded from them.
        if (open)
            load();
    }

    SecondaryWindows secondaryWindows()
    {
        // Hands out pointers to members and captures this, so the commands are valid only as long
        // as this very object, and it must not be copied or moved.
        return {&writingAssembly, &vaultMap, [this] { ++mapWindowOpenings; }};
    }
    // Static, so that the _data slots can name files without building a window.
    static QString inboxName(const QString &title) { return QStringLiteral("2026--") + title + QStringLiteral(".md"); }
    QString card(const QString &name) const { return dir.path() + QStringLiteral("/cards/") + name; }
    // Built from the path alone, so it also works where no vault is loaded.
    ID inboxID(const QString &title) const { return ID::unplaced(card(inboxName(title))); }
    // Dereferences the lookup unchecked: the vault must be loaded and the note still in the index
    // under its first file name.
    UnplacedCard inbox(const QString &title) const { return *state.vaultIndex().unplacedCard(card(inboxName(title))); }
    // Empty as well when there is no trash folder yet.
    QStringList trash() const { return QDir(dir.path() + QStringLiteral("/trash")).entryList(QDir::Files); }
};

} // namespace

class InboxAndWindowCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void deleteCommandNamesTheSelectedInboxNote();
    void confirmedDeletionSelectsTheNeighbour_data();
    void confirmedDeletionSelectsTheNeighbour();
    void deletionWhileSearchingSelectsTheNeighbourOfTheFilter();
    void deletionNeedsAVault();
    void confirmedDeletionTakesTheNoteAsItIsThen_data();
    void confirmedDeletionTakesTheNoteAsItIsThen();
    void confirmedDeletionLeavesAnotherVaultsCopy();

    void writingAssemblyRefusals_data();
    void writingAssemblyRefusals();
    void cardJoinsThePoolOnce();
    void vaultMapFocusesTheSelection();
};

// The same command is tried on a placed card, which it refuses, and then on an inbox note, which
// it only puts forward for confirmation.
void InboxAndWindowCommandsTest::deleteCommandNamesTheSelectedInboxNote()
{
    Window window;
    window.state.setSelectedCardFieldItemID(ID::placed(window.card(QStringLiteral("4--root.md"))));
    window.deletion.deleteSelectedInboxNote();
    QCOMPARE(window.errorMessage(), QStringLiteral("Select an inbox note before deleting it."));
    QCOMPARE(window.state.inboxDeletionCandidate(), std::nullopt);

    // Clears the message of the first attempt, so that the empty message below speaks for the
    // second.
    window.state.setCardError(std::nullopt);
    window.state.setSelectedCardFieldItemID(window.inboxID(QStringLiteral("Beta idea")));
    window.deletion.deleteSelectedInboxNote();
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(window.state.inboxDeletionCandidate(), std::optional(window.inbox(QStringLiteral("Beta idea"))));
    // Nothing goes before the user confirms.
    window.settle();
    QVERIFY(QFile::exists(window.card(Window::inboxName(QStringLiteral("Beta idea")))));
}

// Three of the four cards are inbox notes, and "idea" lists two of them, so "first" and "last" are
// different rows. An empty expected name means that no selection is left.
void InboxAndWindowCommandsTest::confirmedDeletionSelectsTheNeighbour_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("expected");
    // "last" and "first" stand for the rows of the filtered list.
    QTest::newRow("last listed: the row above") << QStringLiteral("idea") << QStringLiteral("last")
                                                << QStringLiteral("last") << QStringLiteral("first");
    QTest::newRow("only listed: nothing") << QStringLiteral("gamma") << QStringLiteral("Gamma note")
                                          << QStringLiteral("Gamma note") << QString();
    QTest::newRow("not listed: the selection stays") << QStringLiteral("idea") << QStringLiteral("first")
                                                     << QStringLiteral("Gamma note") << QStringLiteral("first");
}

void InboxAndWindowCommandsTest::confirmedDeletionSelectsTheNeighbour()
{
    QFETCH(QString, filter);
    QFETCH(QString, selected);
    QFETCH(QString, deleted);
    QFETCH(QString, expected);
    Window window;
    window.state.setMainBoxFilterText(filter);
    // Taken before the deletion, so "first" and "last" keep meaning the rows as they stood then.
    // Four cards are far below the limit of 2048, so the filter is searched at once and the list
    // is already its own.
    const QList<CardFieldItem> listed = window.focusMovement.filteredMainBoxItems();
    const auto idOf = [&](const QString &name) -> std::optional<ID> {
        if (name.isEmpty())
            return std::nullopt;
        if (name == QStringLiteral("first"))
            return listed.first().id();
        if (name == QStringLiteral("last"))
            return listed.last().id();
        return window.inboxID(name);
    };
    window.state.setSelectedCardFieldItemID(idOf(selected));
    const std::optional<ID> deletedID = idOf(deleted);
    // All that is needed of the note is fetched now, because the index no longer knows it after
    // the deletion.
    const UnplacedCard card = *window.state.vaultIndex().unplacedCard(deletedID->id);
    const std::optional<ID> expectedID = idOf(expected);
    // The target alone could be left over from an earlier scroll; a higher count shows that a new
    // one was asked for.
    const int scrollRequest = window.state.mainBoxScrollRequest();

    window.deletion.deleteInboxNote(card);
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QVERIFY(!QFile::exists(card.fileURL));
    QCOMPARE(window.trash().size(), 1);
    QVERIFY(!window.state.vaultIndex().unplacedCard(card.id));
    QCOMPARE(window.state.selectedCardFieldItemID(), expectedID);
    // With no row left to select there is nothing to scroll to.
    if (expectedID) {
        QCOMPARE(window.state.mainBoxScrollTargetID(), expectedID);
        QVERIFY(window.state.mainBoxScrollRequest() > scrollRequest);
    }
}

// In a large vault the filter is searched beside the window, which lists
// the results of the filter before meanwhile. A deletion confirmed then
// selects the neighbour among the rows of the filter as typed: the rows
// still listed used to decide it.
void InboxAndWindowCommandsTest::deletionWhileSearchingSelectsTheNeighbourOfTheFilter()
{
    // The limit of 0 makes even these four cards be searched beside the main thread.
    Window window(true, 0);
    QSignalSpy arrived(&window.search, &MainBoxSearch::resultsArrived);
    // Called for its effect: it starts the search of the empty filter, whose rows are there once
    // the signal has come.
    window.focusMovement.filteredMainBoxItems();
    QVERIFY(arrived.wait());
    const auto titles = [](const QList<CardFieldItem> &items) {
        QStringList list;
        for (const CardFieldItem &item : items)
            list.append(item.title());
        return list;
    };
    const QStringList all{"Root", "Gamma note", "Beta idea", "Alpha idea"};
    QCOMPARE(titles(window.focusMovement.filteredMainBoxItems()), all);
    window.state.setMainBoxFilterText(QStringLiteral("-beta"));
    // The filter has changed but its results have not arrived, so the former four rows are still
    // listed. This is the state in which the deletion is confirmed.
    QCOMPARE(titles(window.focusMovement.filteredMainBoxItems()), all);
    // Searches directly, without waiting, to show which rows the typed filter will list.
    QCOMPARE(titles(CardFieldSearch::searchRecords(QStringLiteral("-beta"), window.state.vaultIndex())),
        (QStringList{"Root", "Gamma note", "Alpha idea"}));

    const UnplacedCard gamma = window.inbox(QStringLiteral("Gamma note"));
    window.deletion.deleteInboxNote(gamma);
    QVERIFY(arrived.wait());
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QVERIFY(!QFile::exists(gamma.fileURL));
    // The row after Gamma note is Beta idea in the old list but Alpha idea in the list without
    // beta. Selecting Alpha idea shows that the deletion waited for the new results.
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(window.inboxID(QStringLiteral("Alpha idea"))));
}

// The note is taken while the vault is loaded; the status is then replaced by a default one, which
// stands for no open vault. The command must refuse and leave the file where it is.
void InboxAndWindowCommandsTest::deletionNeedsAVault()
{
    Window window;
    const UnplacedCard card = window.inbox(QStringLiteral("Beta idea"));
    window.state.setVaultStatus(VaultStatus());
    window.deletion.deleteInboxNote(card);
    window.settle();
    QCOMPARE(window.errorMessage(), QStringLiteral("Open a vault before deleting an inbox note."));
    QVERIFY(QFile::exists(card.fileURL));
}

// The confirmation may stand open while the note's file is renamed, by
// another program or by a save of its title. The confirmed deletion then
// trashes the note under its new name; a note that went is not looked for,
// and a note that took the old name is not the one confirmed.
void InboxAndWindowCommandsTest::confirmedDeletionTakesTheNoteAsItIsThen_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("trashed");
    QTest::addColumn<QStringList>("kept");
    const QString beta = Window::inboxName(QStringLiteral("Beta idea"));
    // Also the name that a title save of "Beta renamed" gives the file, so the same expectation
    // serves the renames by hand and the one by a save.
    const QString renamed = QStringLiteral("2026--beta-renamed.md");
    QTest::newRow("renamed elsewhere") << "rename" << QStringList{renamed} << QStringList{};
    QTest::newRow("renamed by a title save") << "title" << QStringList{renamed} << QStringList{};
    // The newcomer has the old path but another id, so a deletion going by path would trash the
    // wrong note.
    QTest::newRow("renamed, another note took its name")
        << "replace" << QStringList{renamed} << QStringList{beta};
    QTest::newRow("removed elsewhere") << "remove" << QStringList{} << QStringList{};
}

// The card is captured before the change and passed to the deletion afterwards, as a confirmation
// left open would do. Its path is out of date by then, and its id has to lead to the file.
void InboxAndWindowCommandsTest::confirmedDeletionTakesTheNoteAsItIsThen()
{
    QFETCH(QString, change);
    QFETCH(QStringList, trashed);
    QFETCH(QStringList, kept);
    Window window;
    const UnplacedCard asked = window.inbox(QStringLiteral("Beta idea"));
    const QString renamed = window.card(QStringLiteral("2026--beta-renamed.md"));
    if (change == QLatin1String("title")) {
        // A save from within the window needs no reload; the renames on disk below become known to
        // the state only through load().
        window.cardSaves.updateUnplacedTitle(asked, QStringLiteral("Beta renamed"));
        window.settle();
        QVERIFY(QFile::exists(renamed));
    } else {
        if (change == QLatin1String("remove"))
            QVERIFY(QFile::remove(asked.fileURL));
        else
            QVERIFY(QFile::rename(asked.fileURL, renamed));
        // The rename has freed the old path, so a different note can be written there.
        if (change == QLatin1String("replace"))
            write(asked.fileURL, inboxText(QStringLiteral("Other idea")));
        window.load();
    }

    window.deletion.deleteInboxNote(asked);
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    // The trash is checked by count and the cards folder by name, which leaves open what a trashed
    // file is called.
    QCOMPARE(window.trash().size(), trashed.size());
    for (const QString &name : trashed)
        QVERIFY(!QFile::exists(window.card(name)));
    for (const QString &name : kept)
        QVERIFY(QFile::exists(window.card(name)));
    // The two notes not involved must survive every kind of change.
    for (const QString &title : {QStringLiteral("Alpha idea"), QStringLiteral("Gamma note")})
        QVERIFY(QFile::exists(window.card(Window::inboxName(title))));
}

// Another vault opened while the confirmation stood open may hold a copy
// of the note under the same uuid: neither note goes.
void InboxAndWindowCommandsTest::confirmedDeletionLeavesAnotherVaultsCopy()
{
    Window window;
    const UnplacedCard asked = window.inbox(QStringLiteral("Beta idea"));
    QTemporaryDir other;
    const QString copy = other.path() + QStringLiteral("/cards/") + Window::inboxName(QStringLiteral("Beta idea"));
    // Same title, hence the same id and file name as the note asked about; only the vault folder
    // differs.
    write(copy, inboxText(QStringLiteral("Beta idea")));
    window.state.setVaultStatus(unloadedVaultStatus(other.path()));
    applyLoadedVault(window.state, window.sessions, loadVaultSnapshot(other.path(), std::nullopt), other.path());
    // Makes sure that the copy is really in the index. Otherwise it could survive merely because
    // it was not found.
    QVERIFY(window.state.vaultIndex().unplacedCard(copy));

    window.deletion.deleteInboxNote(asked);
    window.settle();
    // The deletion is dropped without a message, since the note confirmed does not belong to the
    // vault now open.
    QCOMPARE(window.errorMessage(), QString());
    QVERIFY(QFile::exists(copy));
    QVERIFY(QFile::exists(asked.fileURL));
}

// Each row has one reason to refuse: without a vault a placed card is selected, and with one the
// selection is an inbox note.
void InboxAndWindowCommandsTest::writingAssemblyRefusals_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("inboxSelected");
    QTest::addColumn<QString>("message");
    QTest::newRow("no vault") << false << false
                              << QStringLiteral("Open a vault before adding a card to Writing Assembly.");
    QTest::newRow("inbox card selected") << true << true
                                         << QStringLiteral("Select a placed Zettel card before adding it to Writing Assembly.");
}

void InboxAndWindowCommandsTest::writingAssemblyRefusals()
{
    QFETCH(bool, open);
    QFETCH(bool, inboxSelected);
    QFETCH(QString, message);
    Window window(open);
    window.state.setSelectedCardFieldItemID(inboxSelected ? window.inboxID(QStringLiteral("Beta idea"))
                                                          : ID::placed(window.card(QStringLiteral("4--root.md"))));
    window.windows.addSelectedCardToWritingAssembly();
    QCOMPARE(window.errorMessage(), message);
    // The session has not even been pointed at a vault, so the refusal came before anything was
    // handed to it.
    QCOMPARE(window.writingAssembly.vaultURL(), std::nullopt);
}

// The second call finds the card already in the pool and adds nothing; it is no error either.
void InboxAndWindowCommandsTest::cardJoinsThePoolOnce()
{
    Window window;
    window.state.setSelectedCardFieldItemID(ID::placed(window.card(QStringLiteral("4--root.md"))));
    window.windows.addSelectedCardToWritingAssembly();
    window.windows.addSelectedCardToWritingAssembly();
    // Delivering a result may start further work, so waiting and delivering alternate a few times
    // before the outcome is read.
    for (int round = 0; round < 3; ++round) {
        window.writingAssembly.waitForPersistence();
        QCoreApplication::sendPostedEvents();
    }
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(window.writingAssembly.vaultURL(), std::optional(window.dir.path()));
    const QList<WritingAssemblyCardReference> pool = window.writingAssembly.state().activeBoard()->pool;
    QCOMPARE(pool.size(), 1);
    // The pool refers to the card by the id in its text, UUID-4, and not by its path.
    QCOMPARE(pool.first().cardUUID, std::optional(QStringLiteral("UUID-4")));
    // Saved into the vault by the Writing Assembly's own store.
    QVERIFY(contents(WritingAssemblyPersistence::boardFileURL(window.dir.path())).contains("UUID-4"));
    QCOMPARE(window.mapWindowOpenings, 0);
}

void InboxAndWindowCommandsTest::vaultMapFocusesTheSelection()
{
    // Needs no vault; an inbox card selected focuses the origin.
    Window window(false);
    window.state.setSelectedCardFieldItemID(window.inboxID(QStringLiteral("Beta idea")));
    window.windows.openVaultMap();
    window.windows.openVaultMap();
    // The number goes up with every call even though the node stays the same, so a repeated
    // request can be told from the one before. The window is asked to open each time too.
    QCOMPARE(window.vaultMap.focusRequest()->sequence, 2);
    QCOMPARE(window.vaultMap.focusRequest()->nodeID, VaultMapDisplayNodeID::origin());
    QCOMPARE(window.vaultMap.focusRequest()->linkOverlay, std::nullopt);
    QCOMPARE(window.mapWindowOpenings, 2);
    QCOMPARE(window.errorMessage(), QString());

    // A second window has a map session of its own, so its count starts again at 1. With a placed
    // card selected, the focus goes to that card's node and not to the origin.
    Window open;
    const QString root = open.card(QStringLiteral("4--root.md"));
    open.state.setSelectedCardFieldItemID(ID::placed(root));
    open.windows.openVaultMap();
    QCOMPARE(open.vaultMap.focusRequest()->sequence, 1);
    QCOMPARE(open.vaultMap.focusRequest()->nodeID, VaultMapDisplayNodeID::placed(root));
    QCOMPARE(open.mapWindowOpenings, 1);
}

QTEST_MAIN(InboxAndWindowCommandsTest)
#include "tst_inbox_and_window_commands.moc"
