#include "assembly/WritingAssemblyBoardFile.h"
#include "assembly/WritingAssemblyPersistence.h"
#include "assembly/WritingAssemblySession.h"
#include "support/FileSizeLimit.h"
#include "support/TestCards.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

const QByteArray essayFile = R"({"activeBoardID":"B","boards":[{"id":"B","title":"Essay",
    "pool":[{"cardUUID":"UUID-1","zettelIDSnapshot":"1","titleSnapshot":"Old title"}],
    "items":[{"id":"P","cardUUID":null,"zettelIDSnapshot":"2","position":[100,100]},
             {"id":"C","cardUUID":null,"zettelIDSnapshot":"3","position":[900,900],"parentItemID":"P"}]}]})";

VaultIndex indexOf(const QList<ZettelCard> &cards)
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    return buildVaultIndex(sources);
}

// Lets queued loads and saves run and their results reach the session.
void settle(WritingAssemblySession &session)
{
    for (int round = 0; round < 3; ++round) {
        session.waitForPersistence();
        QCoreApplication::sendPostedEvents();
    }
}

QString boardFile(const QTemporaryDir &vault)
{
    return WritingAssemblyPersistence::boardFileURL(vault.path());
}

QStringList poolTitles(const WritingAssemblySession &session)
{
    QStringList titles;
    // The board is returned by value: keep it alive for the whole loop.
    const auto board = session.state().activeBoard();
    for (const auto &reference : board->pool)
        titles.append(reference.titleSnapshot);
    return titles;
}

} // namespace

class AssemblySessionTest : public QObject {
    Q_OBJECT

private slots:
    void firstVaultWithoutFileWritesNothing();
    void loadedBoardsAreRefreshedAndLaidOut();
    void sameVaultKeepsBoardsNewVaultReloads();
    void staleBoardsOfAFormerVaultAreDropped();
    void poolAddWaitsForTheLoadedBoards();
    void poolAddInFlightNeverReachesAnotherVault();
    void poolAddJoinsBoardsChangedOnDisk_data();
    void poolAddJoinsBoardsChangedOnDisk();
    void poolAddsOncePerCard();
    void poolAddWaitingForBoardsTakesTheCardAsItIsWhenTheyLand_data();
    void poolAddWaitingForBoardsTakesTheCardAsItIsWhenTheyLand();
    void unreadableFileIsKeptAsideOnSave();
    void fileChangedOnDiskIsLoadedAgain();
    void failedSaveIsToldOnceAndWrittenAgain_data();
    void failedSaveIsToldOnceAndWrittenAgain();
    void unsavedBoardsOutliveAChangedFile_data();
    void unsavedBoardsOutliveAChangedFile();
    void aFileToKeepAsideIsKeptByTheSaveThatWrites();
    void savesWithoutVaultWriteNothing();
    void boardOperations();
    void loadBuildsTheIndex();
};

void AssemblySessionTest::firstVaultWithoutFileWritesNothing()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    QCOMPARE(session.state().boards.size(), 1);
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Assembly 1"));
    QVERIFY(QDir(vault.path()).isEmpty());
    session.saveState();
    settle(session);
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
}

void AssemblySessionTest::loadedBoardsAreRefreshedAndLaidOut()
{
    QTemporaryDir vault;
    write(boardFile(vault), essayFile);
    WritingAssemblySession session;
    session.setVault(vault.path(), indexOf({placedCard("9", "New title", {}, QStringLiteral("uuid-1"))}));
    settle(session);
    const auto board = *session.state().activeBoard();
    QCOMPARE(board.title, QStringLiteral("Essay"));
    QCOMPARE(board.pool.first(),
             (WritingAssemblyCardReference{QStringLiteral("uuid-1"), "9", "New title", "9--card.md"}));
    QCOMPARE(board.items[1].position, QPointF(190, 156));
    // Loading writes nothing.
    QCOMPARE(contents(boardFile(vault)), essayFile);
}

void AssemblySessionTest::sameVaultKeepsBoardsNewVaultReloads()
{
    QTemporaryDir vault;
    write(boardFile(vault), essayFile);
    WritingAssemblySession session;
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    session.updateState([](WritingAssemblyState &state) {
        state.boards[0].items[1].position = QPointF(5, 5);
        state.boards[0].title = QStringLiteral("Unsaved");
    });
    // The same vault with a newer index: no load; snapshots follow, layout runs.
    session.setVault(vault.path(), indexOf({placedCard("1", "Found", {}, QStringLiteral("UUID-1"))}));
    settle(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Unsaved"));
    QCOMPARE(poolTitles(session), QStringList{"Found"});
    QCOMPARE(session.state().activeBoard()->items[1].position, QPointF(190, 156));
    // A trailing slash makes another vault: the boards are read again.
    session.setVault(vault.path() + u'/', VaultIndex::empty());
    settle(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Essay"));
}

void AssemblySessionTest::staleBoardsOfAFormerVaultAreDropped()
{
    QTemporaryDir first;
    QTemporaryDir second;
    write(boardFile(first), essayFile);
    write(boardFile(second), QByteArray(essayFile).replace("Essay", "Second"));
    WritingAssemblySession session;
    QSignalSpy changes(&session, &WritingAssemblySession::vaultURLChanged);
    session.setVault(first.path(), VaultIndex::empty());
    session.setVault(second.path(), VaultIndex::empty());
    settle(session);
    QCOMPARE(changes.size(), 2);
    QCOMPARE(session.vaultURL(), std::optional<QString>(second.path()));
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Second"));
}

void AssemblySessionTest::poolAddWaitsForTheLoadedBoards()
{
    // The command sets the vault and adds at once: the card must join the
    // boards in the file, not the default board, and nothing may be written
    // before they are read.
    QTemporaryDir vault;
    write(boardFile(vault), essayFile);
    WritingAssemblySession session;
    const auto card = placedCard("7", "Seven", {}, QStringLiteral("UUID-7"));
    session.setVault(vault.path(), indexOf({card}));
    session.addCardToPool(card);
    settle(session);
    QCOMPARE(poolTitles(session), (QStringList{"Old title", "Seven"}));
    QCOMPARE(session.state().activeBoard()->items.size(), 2);
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
}

void AssemblySessionTest::poolAddInFlightNeverReachesAnotherVault()
{
    QTemporaryDir first;
    QTemporaryDir second;
    write(boardFile(first), essayFile);
    write(boardFile(second), essayFile);
    WritingAssemblySession session;
    session.setVault(first.path(), VaultIndex::empty());
    session.addCardToPool(placedCard("7", "Seven"));
    session.setVault(second.path(), VaultIndex::empty());
    settle(session);
    QCOMPARE(contents(boardFile(first)), essayFile);
    QCOMPARE(contents(boardFile(second)), essayFile);
    QCOMPARE(poolTitles(session), QStringList{"Old title"});
}

void AssemblySessionTest::poolAddJoinsBoardsChangedOnDisk_data()
{
    QTest::addColumn<bool>("endsAtOnce"); // the program ends right after the add
    QTest::newRow("settled") << false;
    QTest::newRow("program ends at once") << true;
}

void AssemblySessionTest::poolAddJoinsBoardsChangedOnDisk()
{
    QFETCH(bool, endsAtOnce);
    QTemporaryDir vault;
    WritingAssemblySession session;
    const auto card = placedCard("7", "Seven", {}, QStringLiteral("UUID-7"));
    session.setVault(vault.path(), indexOf({card}));
    settle(session);
    session.saveState();
    settle(session);

    // Another copy of the vault (a sync) rewrote the boards since the
    // session read them. The command sets the vault and adds at once: the
    // card joins the boards as the file holds them now, not the old ones
    // with the file's moved aside.
    write(boardFile(vault), essayFile);
    session.setVault(vault.path(), indexOf({card}));
    session.addCardToPool(card);
    if (endsAtOnce)
        session.finishSaving();
    else
        settle(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Essay"));
    QCOMPARE(poolTitles(session), (QStringList{"Old title", "Seven"}));
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
    QCOMPARE(QDir(vault.filePath(".duduradiduza")).entryList({"*.replaced-*"}, QDir::Files), QStringList());
}

void AssemblySessionTest::poolAddsOncePerCard()
{
    QTemporaryDir vault;
    write(boardFile(vault), essayFile);
    WritingAssemblySession session;
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    // The pooled UUID in another case, and an address already on the canvas.
    session.addCardToPool(placedCard("1", "Same card", {}, QStringLiteral("uuid-1")));
    session.addCardToPool(placedCard("2", "On the canvas"));
    settle(session);
    QCOMPARE(poolTitles(session), QStringList{"Old title"});
    // Nothing changed, yet each add saved.
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
    session.addCardToPool(placedCard("2A", "Other"));
    session.addCardToPool(placedCard("2a", "Other again"));
    settle(session);
    QCOMPARE(poolTitles(session), (QStringList{"Old title", "Other"}));
}

void AssemblySessionTest::poolAddWaitingForBoardsTakesTheCardAsItIsWhenTheyLand_data()
{
    QTest::addColumn<bool>("changedOnDisk"); // the boards are read again, not for the first time
    QTest::newRow("boards loading") << false;
    QTest::newRow("boards changed on disk") << true;
}

void AssemblySessionTest::poolAddWaitingForBoardsTakesTheCardAsItIsWhenTheyLand()
{
    // Cards 1 and 7 are added while the boards are read; before they land
    // the vault is set again: both cards were saved and their files gained
    // UUIDs, and 7 was retitled. Card 1 is the board's pooled UUID-1.
    QFETCH(bool, changedOnDisk);
    QTemporaryDir vault;
    WritingAssemblySession session;
    if (changedOnDisk) {
        session.setVault(vault.path(), VaultIndex::empty());
        settle(session);
        session.saveState();
        settle(session);
    }
    write(boardFile(vault), essayFile);
    const QList<ZettelCard> before{placedCard("1", "First draft"), placedCard("7", "Seven")};
    session.setVault(vault.path(), indexOf(before));
    session.addCardToPool(before[0]);
    session.addCardToPool(before[1]);
    session.setVault(vault.path(), indexOf({placedCard("1", "First", {}, QStringLiteral("UUID-1")),
                                            placedCard("7", "Seven revised", {}, QStringLiteral("UUID-7"))}));
    settle(session);

    QCOMPARE(poolTitles(session), (QStringList{"First", "Seven revised"}));
    QCOMPARE(session.state().activeBoard()->pool[1].cardUUID, std::optional<QString>(QStringLiteral("UUID-7")));
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
}

void AssemblySessionTest::unreadableFileIsKeptAsideOnSave()
{
    QTemporaryDir vault;
    const QByteArray damaged = "{\"activeBoardID\":\"B\",\"boards\":[{\"id\":\"B\",\"items\":[{\"id\":\"I\"}]}";
    write(boardFile(vault), damaged);
    WritingAssemblySession session;
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Assembly 1"));
    QCOMPARE(contents(boardFile(vault)), damaged);
    session.addCardToPool(placedCard("7", "Seven"));
    settle(session);
    const QStringList kept = QDir(vault.filePath(".duduradiduza")).entryList({"*.unreadable-*"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(vault.filePath(".duduradiduza/" + kept[0])), damaged);
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
}

void AssemblySessionTest::fileChangedOnDiskIsLoadedAgain()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    session.saveState();
    settle(session);

    // Another copy of the vault (a sync) rewrites the file; the next refresh
    // of the vault brings its boards in.
    write(boardFile(vault), essayFile);
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Essay"));
    QCOMPARE(QDir(vault.filePath(".duduradiduza")).entryList(QDir::Files).size(), 1);

    // Changed again and saved over before any refresh: the changed file is
    // kept aside, the session's boards written.
    const QByteArray outside = QByteArray(essayFile).replace("Essay", "Elsewhere");
    write(boardFile(vault), outside);
    session.updateState([](WritingAssemblyState &state) { state.renameBoard(QStringLiteral("Mine")); });
    session.saveState();
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Mine"));
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
    const QStringList kept = QDir(vault.filePath(".duduradiduza")).entryList({"*.replaced-*"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(vault.filePath(".duduradiduza/" + kept[0])), outside);
}

void AssemblySessionTest::failedSaveIsToldOnceAndWrittenAgain_data()
{
    QTest::addColumn<bool>("atQuit");
    QTest::newRow("with the next change") << false;
    QTest::newRow("at quit") << true;
}

void AssemblySessionTest::failedSaveIsToldOnceAndWrittenAgain()
{
    QFETCH(bool, atQuit);
    QTemporaryDir vault;
    write(boardFile(vault), essayFile);
    WritingAssemblySession session;
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    QSignalSpy told(&session, &WritingAssemblySession::saveFailureChanged);
    const QString longTitle(2000, u'x');
    {
        // A full disk: the pool add and a retry with a later change fail.
        const FileSizeLimit fullDisk(1024);
        session.addCardToPool(placedCard("7", longTitle));
        settle(session);
        session.updateState([](WritingAssemblyState &state) { state.renameBoard(QStringLiteral("Draft")); });
        session.saveState();
        settle(session);
    }
    QCOMPARE(told.count(), 1);
    QVERIFY(session.saveFailure());
    QVERIFY2(session.saveFailure()->contains(u".duduradiduza/writing-assemblies.json")
            && session.saveFailure()->contains(u"File too large"),
        qPrintable(*session.saveFailure()));
    QCOMPARE(contents(boardFile(vault)), essayFile);
    QCOMPARE(poolTitles(session), (QStringList{"Old title", longTitle}));

    // Space again: the next change, or the end of the program without one,
    // writes every change kept since the failure.
    if (atQuit) {
        session.finishSaving();
    } else {
        session.updateState([](WritingAssemblyState &state) { state.renameBoard(QStringLiteral("Final")); });
        session.saveState();
        settle(session);
    }
    QVERIFY(!session.saveFailure());
    QCOMPARE(told.count(), 2);
    const WritingAssemblyState written = decodeWritingAssemblyState(contents(boardFile(vault)));
    QVERIFY(written == session.state());
    QCOMPARE(written.activeBoard()->pool.size(), 2);
    // A result the event loop still delivers changes nothing.
    settle(session);
    QVERIFY(!session.saveFailure());
    QCOMPARE(told.count(), 2);
}

void AssemblySessionTest::unsavedBoardsOutliveAChangedFile_data()
{
    QTest::addColumn<bool>("failureToldFirst");
    QTest::newRow("refresh after the failure was told") << true;
    QTest::newRow("refresh while the failing save runs") << false;
}

void AssemblySessionTest::unsavedBoardsOutliveAChangedFile()
{
    // A save failed, the bar says the changes are kept, and another program
    // rewrites the board file: opening the window or a refresh of the vault
    // (both a setVault of the same vault) must not replace the boards.
    QFETCH(bool, failureToldFirst);
    QTemporaryDir vault;
    write(boardFile(vault), essayFile);
    WritingAssemblySession session;
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    const QString unsaved(2000, u'x');
    const QByteArray outside = QByteArray(essayFile).replace("Essay", "Elsewhere");
    {
        const FileSizeLimit fullDisk(1024);
        session.updateState([&](WritingAssemblyState &state) { state.renameBoard(unsaved); });
        if (failureToldFirst) {
            session.saveState();
            settle(session);
            QVERIFY(session.saveFailure());
            write(boardFile(vault), outside);
        } else {
            write(boardFile(vault), outside);
            session.saveState();
        }
        session.setVault(vault.path(), VaultIndex::empty());
        settle(session);
    }
    QVERIFY(session.saveFailure());
    QCOMPARE(session.state().activeBoard()->title, unsaved);
    QCOMPARE(contents(boardFile(vault)), outside);

    // The next save writes them and keeps the other program's file aside.
    session.saveState();
    settle(session);
    QVERIFY(!session.saveFailure());
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
    const QDir stateFolder(vault.filePath(".duduradiduza"));
    const QStringList kept = stateFolder.entryList({"*.replaced-*"}, QDir::Files);
    QVERIFY(!kept.isEmpty());
    for (const QString &name : kept)
        QCOMPARE(contents(stateFolder.filePath(name)), outside);
}

void AssemblySessionTest::aFileToKeepAsideIsKeptByTheSaveThatWrites()
{
    // The boards came from a file another program wrote, and the user
    // changed something of theirs unseen: that file is to be kept aside.
    // The disk is full, so not even the copy can be written; the save that
    // writes the state later still keeps the file first.
    QTemporaryDir vault;
    const QByteArray theirs = QByteArray(essayFile).replace("Essay", QByteArray(2000, 'T'));
    write(boardFile(vault), theirs);
    WritingAssemblySession session;
    session.setVault(vault.path(), VaultIndex::empty());
    settle(session);
    session.updateState([](WritingAssemblyState &state) { state.renameBoard(QStringLiteral("Mine")); });
    {
        const FileSizeLimit fullDisk(1024);
        session.saveStateKeepingFileAside();
        settle(session);
    }
    QVERIFY(session.saveFailure());
    const QDir stateFolder(vault.filePath(".duduradiduza"));
    QCOMPARE(stateFolder.entryList(QDir::Files), QStringList{"writing-assemblies.json"});
    QCOMPARE(contents(boardFile(vault)), theirs);

    session.saveState();
    settle(session);
    QVERIFY(!session.saveFailure());
    QCOMPARE(contents(boardFile(vault)), encodeWritingAssemblyState(session.state()));
    const QStringList kept = stateFolder.entryList({"*.replaced-*"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(stateFolder.filePath(kept.first())), theirs);
}

void AssemblySessionTest::savesWithoutVaultWriteNothing()
{
    QTemporaryDir home;
    const QString before = QDir::currentPath();
    QDir::setCurrent(home.path());
    WritingAssemblySession session;
    session.saveState();
    session.addCardToPool(placedCard("7", "Seven"));
    settle(session);
    QDir::setCurrent(before);
    QCOMPARE(poolTitles(session), QStringList{"Seven"});
    QVERIFY(QDir(home.path()).isEmpty());
}

void AssemblySessionTest::boardOperations()
{
    auto state = WritingAssemblyState::makeDefault();
    const QString first = state.activeBoardID;
    state.deleteActiveBoard();
    QCOMPARE(state.boards.size(), 1);

    state.createBoard(QStringLiteral("  Second  "));
    QCOMPARE(state.activeBoard()->title, QStringLiteral("  Second  "));
    state.createBoard(QStringLiteral("Third"));
    const QString second = state.boards[1].id;
    state.deleteActiveBoard();
    QCOMPARE(state.activeBoardID, second);
    state.activeBoardID = first;
    state.deleteActiveBoard();
    QCOMPARE(state.activeBoardID, second);
    QCOMPARE(state.boards.size(), 1);

    state.renameBoard(QStringLiteral(" \t\n "));
    QCOMPARE(state.activeBoard()->title, QStringLiteral("Untitled Assembly"));
    state.renameBoard(QStringLiteral("\n Draft \u2003"));
    QCOMPARE(state.activeBoard()->title, QStringLiteral("Draft"));

    state.activeBoardID = QStringLiteral("nothing");
    QVERIFY(!state.activeBoard());
    const auto before = state;
    state.renameBoard(QStringLiteral("X"));
    state.deleteActiveBoard();
    QVERIFY(state == before);

    WritingAssemblySession session;
    QSignalSpy requests(&session, &WritingAssemblySession::openCardRequested);
    session.requestOpenCard(QStringLiteral("4a"));
    QCOMPARE(requests.value(0).value(0).toString(), QStringLiteral("4a"));
}

void AssemblySessionTest::loadBuildsTheIndex()
{
    QTemporaryDir vault;
    write(boardFile(vault), essayFile);
    write(vault.filePath("cards/1--found.md"),
          ":ZETTEL:\n:id: UUID-1\n:type: zettel\n:zettel-id: 1\n:title: Found\n:END:\n\nBody\n");
    WritingAssemblySession session;
    session.load(vault.path());
    QTRY_COMPARE(session.vaultURL(), std::optional<QString>(vault.path()));
    settle(session);
    QCOMPARE(session.vaultIndex().cards().size(), 1);
    QCOMPARE(poolTitles(session), QStringList{"Found"});
}

QTEST_GUILESS_MAIN(AssemblySessionTest)
#include "tst_assembly_session.moc"
