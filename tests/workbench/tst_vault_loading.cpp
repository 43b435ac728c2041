/*
 * Drives a vault load from a folder on disk to the window's state, at two levels. The lower one
 * calls loadVaultSnapshot and hands the result to applyLoadedVault together with a WorkbenchState
 * and a RecordingSessions. The upper one goes through Workbench, where handleAppear or loadVault
 * starts a load and vaultLoadApplied reports its end, so the QSignalSpy has to exist before the
 * call whose signal is awaited. Other tests cover the delayed refresh indicator, the runtime state
 * file and the folder monitor. The state file's path comes from an environment variable that
 * init() sets anew before each test.
 */
#include "workbench/RuntimeStateFile.h"
#include "workbench/Workbench.h"
#include "workbench/VaultLoading.h"
#include "workbench/WorkbenchSessions.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// The id is in capitals here, while the workbench-state.json in applyOrderAndAnchor spells it in
// lower case: the pin resolves there only if letter case is ignored.
const QByteArray placedCardText = ":ZETTEL:\n:id: 5B0C1E3A-0000-4000-8000-000000000001\n:type: zettel\n"
                                  ":zettel-id: 4a1\n:title: Memory\n:END:\n\n# Memory\n";
const QByteArray inboxCardText = ":ZETTEL:\n:type: inbox\n:created: 2026-02-03T04:05:06Z\n:END:\n\n# Loose thought\n";

// Records what the secondary windows are told, in order.
class RecordingSessions final : public WorkbenchSessions {
public:
    // One entry per call, in call order. applyOrderAndAnchor compares the whole list, so a
    // missing, extra or swapped call fails it.
    QStringList calls;
    void setWritingAssemblyVault(const QString &url, const VaultIndex &, const std::optional<QString> &) override
    {
        calls.append(QStringLiteral("assembly ") + url);
    }
    void setVaultMapVault(const QString &url, const VaultIndex &, const std::optional<QString> &) override
    {
        calls.append(QStringLiteral("map ") + url);
    }
    void setVaultMapPinnedCardIDs(const QList<QString> &ids) override
    {
        calls.append(QStringLiteral("map pins ") + QStringList(ids).join(u','));
    }
    void catchUpVaultMap(const QString &url, const VaultIndex &) override
    {
        calls.append(QStringLiteral("map catch-up ") + url);
    }
};

// A vault folder with the given files (path below the vault → text).
QString makeVault(const QTemporaryDir &dir, const QMap<QString, QByteArray> &files, bool withCards = true)
{
    // Creates cards/ even when `files` is empty, which gives the empty vault that gets a starter
    // card. With withCards false and no files the vault is a bare folder.
    if (withCards)
        QDir(dir.path()).mkpath(QStringLiteral("cards"));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        write(dir.path() + u'/' + it.key(), it.value());
    // The path is valid only while the caller's QTemporaryDir lives, since its destructor removes
    // the folder.
    return dir.path();
}

} // namespace

// Qt Test runs the private slots as tests, except for initTestCase and init, which it calls around
// them, and those ending in _data, which fill the table for the test of the same name. One object
// serves the whole run, so m_stateDir is shared between the tests.
class VaultLoadingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();

    void starterCard_data();
    void starterCard();
    void starterCardThatCannotBeWrittenIsReported();
    void failedLoadSaysWhy_data();
    void failedLoadSaysWhy();
    void applyOrderAndAnchor();
    void onlyTheNewestLoadIsApplied();
    void reloadKeepsStatusUntilApplied();
    void startedLoadServesOnlyAMatchingNextLoad_data();
    void startedLoadServesOnlyAMatchingNextLoad();
    void refreshIndicatorBelongsToNewestRequest();
    void runtimeStateFile();
    void runtimeStateFileIsBestEffort_data();
    void runtimeStateFileIsBestEffort();
    void unchangedLoadDoesNotRewriteRuntimeState();
    void monitorKeepsItsWatchAcrossStatusChanges();
    void monitorWatchesFolderThatBecameReadable();

private:
    QTemporaryDir m_stateDir;
    QString m_statePath;
};

// Runs before each test and before each row of a data table. The settings and the state file of
// the previous run have to go, because some tests draw conclusions from what the file holds or
// from its absence.
void VaultLoadingTest::init()
{
    QSettings().clear();
    m_statePath = m_stateDir.path() + QStringLiteral("/runtime-state");
    QFile::remove(m_statePath);
    qputenv(runtimeStatePathVariable, m_statePath.toUtf8());
}

void VaultLoadingTest::starterCard_data()
{
    QTest::addColumn<bool>("withCards");
    QTest::addColumn<QString>("otherFile"); // a file that keeps the vault from being empty
    QTest::addColumn<bool>("withSelection");
    QTest::addColumn<bool>("expectStarter");

    QTest::newRow("empty cards folder") << true << QString() << false << true;
    // A requested selection that is not in the new index resolves to none later.
    QTest::newRow("selection requested") << true << QString() << true << true;
    QTest::newRow("no cards folder") << false << QString() << false << false;
    // No card can be read from this file, yet it counts as content: the folder is not empty and
    // gets no starter.
    QTest::newRow("undecodable card file") << true << QStringLiteral("cards/broken.md") << false << false;
    QTest::newRow("a card") << true << QStringLiteral("cards/4a1--memory.md") << false << false;
}

void VaultLoadingTest::starterCard()
{
    QFETCH(bool, withCards);
    QFETCH(QString, otherFile);
    QFETCH(bool, withSelection);
    QFETCH(bool, expectStarter);

    QTemporaryDir dir;
    QMap<QString, QByteArray> files;
    if (otherFile == u"cards/broken.md")
        files.insert(otherFile, QByteArray("\xff\xfe not text"));
    else if (!otherFile.isEmpty())
        files.insert(otherFile, placedCardText);
    const QString vault = makeVault(dir, files, withCards);
    // No file has this path. loadVaultSnapshot hands it back unchanged all the same; dropping a
    // selection that the index does not hold is left to applyLoadedVault.
    const std::optional<ID> asked = withSelection ? std::optional(ID::placed(QStringLiteral("/x.md"))) : std::nullopt;

    const LoadedVault loaded = loadVaultSnapshot(vault, asked);
    QCOMPARE(loaded.bootstrapError, std::nullopt);
    const int inboxCount = int(loaded.index.unplacedCards().size());
    QCOMPARE(inboxCount, expectStarter ? 1 : 0);
    if (expectStarter && !withSelection)
        QCOMPARE(loaded.selectedID, std::optional(ID::unplaced(loaded.index.unplacedCards().first().id)));
    else
        QCOMPARE(loaded.selectedID, asked);
    // Listing a missing cards folder gives an empty list, so the row without the folder compares 0
    // with 0.
    if (!expectStarter)
        QCOMPARE(QDir(vault + QStringLiteral("/cards")).entryList(QDir::Files).size(), files.size());
}

// Covers the failure in two halves: the load that reports a reason in bootstrapError, and the
// apply that turns this reason into a card error. The second half sets the reason by hand, so its
// text does not depend on the platform.
void VaultLoadingTest::starterCardThatCannotBeWrittenIsReported()
{
    QTemporaryDir dir;
    const QString vault = makeVault(dir, {});
    const QString cards = vault + QStringLiteral("/cards");
    QFile(cards).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // The permission change does not bind every user, an administrator account for one. Where the
    // folder stays writable a starter could be created, so the first half is skipped.
    if (!QFileInfo(cards).isWritable()) {
        const LoadedVault loaded = loadVaultSnapshot(vault, std::nullopt);
        QVERIFY(loaded.bootstrapError);
        QVERIFY(!loaded.bootstrapError->isEmpty());
    }
    QFile(cards).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    WorkbenchState state(vault);
    RecordingSessions sessions;
    // The folder is writable again, so this load is an ordinary one. The three assignments after
    // it turn its result into that of a failed attempt: no card, no selection, a reason.
    LoadedVault loaded = loadVaultSnapshot(vault, std::nullopt);
    loaded.index = VaultIndex::empty();
    loaded.selectedID.reset();
    loaded.bootstrapError = QStringLiteral("The folder is read-only.");
    applyLoadedVault(state, sessions, loaded, vault);
    QCOMPARE(state.cardError()->title, QStringLiteral("Card Error"));
    QCOMPARE(state.cardError()->message,
        QStringLiteral("Could not create the empty-vault starter card: The folder is read-only."));
    // The empty vault is applied all the same.
    QVERIFY(state.vaultStatus().isReadable);
    QCOMPARE(state.selectedCardFieldItemID(), std::nullopt);
}

void VaultLoadingTest::failedLoadSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFile");
    QTest::newRow("missing folder") << QStringLiteral("missing") << false;
    QTest::newRow("a file") << QStringLiteral("notes.txt") << true;
}

// A failed load ends in vaultLoadApplied just like a successful one, so the signal alone does not
// tell the outcome; the reason is in vaultLoadError().
void VaultLoadingTest::failedLoadSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(bool, isFile);
    QTemporaryDir dir;
    const QString vault = dir.path() + u'/' + name;
    if (isFile)
        write(vault, "not a vault\n");
    // Hidden entries are listed as well, because the folder for a vault's own state begins with a
    // dot.
    const QStringList before = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);

    Workbench workbench(vault);
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    workbench.handleAppear();
    QVERIFY(applied.wait());
    const std::optional<QString> error = workbench.state().vaultLoadError();
    QVERIFY(error);
    QVERIFY2(error->size() > 10 && error->endsWith(u'.'), qPrintable(*error));
    QCOMPARE(workbench.state().selectedCardFieldItemID(), std::nullopt);
    // Nothing is written: no starter card, no folder, no state file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), before);

    // A folder that loads clears the sentence.
    QTemporaryDir good;
    makeVault(good, {{QStringLiteral("cards/4a1--memory.md"), placedCardText}});
    workbench.loadVault(good.path(), std::nullopt);
    // No event has been processed since loadVault, so the old reason has to go when the load is
    // requested, not when it is applied.
    QCOMPARE(workbench.state().vaultLoadError(), std::nullopt);
    QVERIFY(applied.wait());
    QCOMPARE(workbench.state().vaultLoadError(), std::nullopt);
}

// Fills the state with leftovers of an earlier vault and applies a snapshot over them, to see what
// is replaced, what is cleared and in which order the sessions are told. The pin travels from the
// uuid in workbench-state.json to the path of 4a1--memory.md.
void VaultLoadingTest::applyOrderAndAnchor()
{
    QTemporaryDir dir;
    const QString vault = makeVault(dir,
        {{QStringLiteral("cards/4a1--memory.md"), placedCardText},
            {QStringLiteral("cards/20260203040506--loose-thought.md"), inboxCardText},
            {QStringLiteral(".duduradiduza/workbench-state.json"),
                "{\"pinnedCardUUIDs\":[\"5b0c1e3a-0000-4000-8000-000000000001\"]}"}});
    const QString placed = vault + QStringLiteral("/cards/4a1--memory.md");
    const QString inbox = vault + QStringLiteral("/cards/20260203040506--loose-thought.md");

    WorkbenchState state(vault);
    state.setPinnedCardIDs({QStringLiteral("previous")});
    state.setPendingBodyFocusID(ID::placed(placed));
    state.setSelectedPlacementAction(MethodActionKind::branchThought);
    RecordingSessions sessions;
    // A selected inbox card leaves the anchor on the preferred placed card.
    applyLoadedVault(state, sessions, loadVaultSnapshot(vault, ID::unplaced(inbox)), vault);

    // The map hears the previous pins first, then the loaded ones.
    QCOMPARE(sessions.calls, (QStringList{QStringLiteral("assembly ") + vault, QStringLiteral("map ") + vault,
                                 QStringLiteral("map pins previous"), QStringLiteral("map pins ") + placed}));
    QCOMPARE(state.pinnedCardIDs(), QList<QString>{placed});
    QCOMPARE(state.selectedCardFieldItemID(), std::optional(ID::unplaced(inbox)));
    QCOMPARE(state.selectedPlacementAnchorID(), std::optional(placed));
    QCOMPARE(state.selectedPlacementAction(), std::nullopt);
    QCOMPARE(state.pendingBodyFocusID(), std::nullopt);
    // Both applies add one focus reset: 1 here, 2 after the second one below, even though that
    // ends without a selection.
    QCOMPARE(state.focusResetToken(), 1);
    QVERIFY(state.vaultStatus().isReadable);
    QCOMPARE(state.vaultStatus().markdownFileCount, 2);

    // A selection the new index does not hold becomes none.
    applyLoadedVault(state, sessions, loadVaultSnapshot(vault, ID::placed(inbox)), vault);
    // The path is in the index, but as an unplaced card. An id is kind and path together, so
    // ID::placed(inbox) finds nothing.
    QCOMPARE(state.selectedCardFieldItemID(), std::nullopt);
    QCOMPARE(state.focusResetToken(), 2);
}

void VaultLoadingTest::onlyTheNewestLoadIsApplied()
{
    QTemporaryDir first, second;
    makeVault(first, {{QStringLiteral("cards/4a1--memory.md"), placedCardText}});
    makeVault(second, {{QStringLiteral("cards/20260203040506--loose-thought.md"), inboxCardText}});

    Workbench workbench(std::nullopt);
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    workbench.loadVault(first.path(), std::nullopt);
    workbench.loadVault(second.path(), std::nullopt);
    // A different folder shows zero counts at once.
    QCOMPARE(workbench.state().vaultStatus(), unloadedVaultStatus(second.path()));
    QVERIFY(applied.wait());
    QTest::qWait(200); // let the first load's result arrive too
    // wait() returns at the first signal; the pause above gives a second one the time to arrive
    // and be counted.
    QCOMPARE(applied.count(), 1);
    QCOMPARE(workbench.state().vaultStatus().url, std::optional(second.path()));
    QCOMPARE(workbench.state().vaultIndex().unplacedCards().size(), 1);
    QCOMPARE(workbench.state().vaultIndex().cards().size(), 0);
}

// Unlike a change of folder, a reload of the same one must not drop the counts to zero in between:
// 1 stays visible until the new result brings 2.
void VaultLoadingTest::reloadKeepsStatusUntilApplied()
{
    QTemporaryDir dir;
    makeVault(dir, {{QStringLiteral("cards/4a1--memory.md"), placedCardText}});
    Workbench workbench(dir.path());
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    workbench.loadVault(dir.path(), std::nullopt);
    QVERIFY(applied.wait());
    const VaultStatus loaded = workbench.state().vaultStatus();
    QCOMPARE(loaded.markdownFileCount, 1);

    // The text names the address 4a1 again, which does not matter: the count is of files, not of
    // distinct cards.
    write(dir.path() + QStringLiteral("/cards/5--five.md"), placedCardText);
    workbench.loadVault(dir.path(), std::nullopt);
    QCOMPARE(workbench.state().vaultStatus(), loaded);
    QVERIFY(applied.wait());
    QCOMPARE(workbench.state().vaultStatus().markdownFileCount, 2);
}

void VaultLoadingTest::startedLoadServesOnlyAMatchingNextLoad_data()
{
    QTest::addColumn<bool>("startedOnTheVault");
    QTest::addColumn<bool>("withSelection");
    QTest::addColumn<int>("firstLoadFiles");

    // The files the first load shows: 1 when it took the load started
    // before the second file was written, 2 when it read the folder itself.
    QTest::newRow("same folder") << true << false << 1;
    // A load of another folder is of no use here, and the early load knew nothing of a selection,
    // so this row and the next read the folder afresh.
    QTest::newRow("another folder") << false << false << 2;
    QTest::newRow("a selection asked for") << true << true << 2;
}

void VaultLoadingTest::startedLoadServesOnlyAMatchingNextLoad()
{
    QFETCH(bool, startedOnTheVault);
    QFETCH(bool, withSelection);
    QFETCH(int, firstLoadFiles);

    QTemporaryDir dir, other;
    makeVault(dir, {{QStringLiteral("cards/4a1--memory.md"), placedCardText}});
    makeVault(other, {});
    StartedVaultLoad started = startVaultLoad(startedOnTheVault ? dir.path() : other.path());
    // The early load has to be finished before the second file is written; otherwise it could see
    // two files, and the count would not tell the two ways apart.
    started.outcome.waitForFinished();
    write(dir.path() + QStringLiteral("/cards/5--five.md"), placedCardText);

    Workbench workbench(std::nullopt);
    workbench.adoptStartedLoad(std::move(started));
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    workbench.loadVault(dir.path(), withSelection ? std::optional(ID::placed(QStringLiteral("/x.md"))) : std::nullopt);
    QVERIFY(applied.wait());
    QCOMPARE(workbench.state().vaultStatus().url, std::optional(dir.path()));
    QCOMPARE(workbench.state().vaultStatus().markdownFileCount, firstLoadFiles);

    // Offered once: the next load reads the folder as it is now.
    workbench.loadVault(dir.path(), std::nullopt);
    QVERIFY(applied.wait());
    // The first row shows it: 1 becomes 2 because the early result is not served again.
    QCOMPARE(workbench.state().vaultStatus().markdownFileCount, 2);
}

// beginReloadRequest makes a new request current and returns its id. start arms the delay for that
// id, and finish takes effect only with the id started last, so overlapping reloads cannot hide
// each other's indicator.
void VaultLoadingTest::refreshIndicatorBelongsToNewestRequest()
{
    WorkbenchState state(std::nullopt);
    RefreshIndicator indicator(state);
    const QUuid first = state.beginReloadRequest();
    indicator.start(first);
    const QUuid second = state.beginReloadRequest();
    indicator.start(second);
    // A stale finish changes nothing: the newer request's timer stays armed.
    indicator.finish(first);
    QVERIFY(indicator.isArmed());
    QTRY_VERIFY_WITH_TIMEOUT(state.isRefreshingVault(), 2000);
    indicator.finish(second);
    QVERIFY(!state.isRefreshingVault());

    // A request that is no longer current when the half second is over
    // never shows the indicator.
    indicator.start(state.beginReloadRequest());
    // Replaces the current request without starting the indicator for it, so the armed timer
    // belongs to an outdated request when it fires.
    state.beginReloadRequest();
    QTest::qWait(RefreshIndicator::delayMilliseconds + 100);
    QVERIFY(!state.isRefreshingVault());
}

void VaultLoadingTest::runtimeStateFile()
{
    // Without a work text and window facts the result ends at the query, with no empty lines for
    // the absent parts.
    QCOMPARE(runtimeStateText(MainBoxFocusMode::resultList, QStringLiteral("4a1"), QStringLiteral("hub")),
        QStringLiteral("focus=resultList\nselection=4a1\nquery=hub"));
    // What the window shows comes after the query, the long work last.
    QCOMPARE(runtimeStateText(MainBoxFocusMode::search, QStringLiteral("4a1"), QStringLiteral("hub"),
                 QStringLiteral("Exporting 3 of 9"),
                 RuntimeWindowFacts{.hasKeyboard = true, .isLoaded = false, .railTab = QStringLiteral("nearby"),
                     .shownSelection = QStringLiteral("4a")}),
        QStringLiteral("focus=search\nselection=4a1\nquery=hub\nwindow=active loading\nrail=nearby\nshown=4a\n"
                       "work=Exporting 3 of 9"));

    QTemporaryDir dir;
    makeVault(dir, {{QStringLiteral("cards/20260203040506--loose-thought.md"), inboxCardText}});
    Workbench workbench(dir.path());
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    workbench.handleAppear();
    // Compared without waiting: handleAppear writes the file before it returns, and with no
    // selection made yet that line is empty.
    QCOMPARE(contents(m_statePath), QByteArray("focus=search\nselection=\nquery="));
    QVERIFY(applied.wait());

    // The query is written as typed, blanks and all; a selected inbox card
    // shows the first 14 characters of its file name.
    workbench.state().setMainBoxFilterText(QStringLiteral("  ß hub "));
    workbench.state().setSelectedItemID(ID::unplaced(dir.path() + QStringLiteral("/cards/20260203040506--loose-thought.md")));
    // Polled because the write may follow later from the event loop; two changes came before it,
    // and only the final text matters. The comparison is in UTF-8 bytes, where ß takes two.
    QTRY_COMPARE(contents(m_statePath), QStringLiteral("focus=search\nselection=20260203040506\nquery=  ß hub ").toUtf8());
    workbench.state().setMainBoxFocusMode(MainBoxFocusMode::body);
    QTRY_COMPARE(contents(m_statePath), QStringLiteral("focus=body\nselection=20260203040506\nquery=  ß hub ").toUtf8());
}

void VaultLoadingTest::runtimeStateFileIsBestEffort_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty variable") << QString();
    QTest::newRow("missing folder") << QStringLiteral("missing/state");
}

void VaultLoadingTest::runtimeStateFileIsBestEffort()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    qputenv(runtimeStatePathVariable, path.isEmpty() ? QByteArray() : (dir.path() + u'/' + path).toUtf8());
    Workbench workbench(std::nullopt);
    workbench.handleAppear();
    workbench.state().setMainBoxFilterText(QStringLiteral("x"));
    // Gives a deferred write its chance, so an empty folder afterwards means that it created
    // nothing, not even the missing parent.
    QCoreApplication::processEvents();
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
}

// Removing the file turns it into a detector: a write after that would bring it back.
void VaultLoadingTest::unchangedLoadDoesNotRewriteRuntimeState()
{
    QTemporaryDir dir;
    makeVault(dir, {{QStringLiteral("cards/4a1--memory.md"), placedCardText}});
    Workbench workbench(dir.path());
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    workbench.handleAppear();
    QVERIFY(applied.wait());
    // A write still pending from the first load would otherwise recreate the file after its
    // removal and be mistaken for one by the second load.
    QCoreApplication::processEvents();
    QVERIFY(QFile::remove(m_statePath));
    workbench.loadVault(dir.path(), std::nullopt);
    QVERIFY(applied.wait());
    QCoreApplication::processEvents();
    QVERIFY(!QFile::exists(m_statePath));
}

// The recorded change must end in a new reloadGeneration, although two status changes happen in
// the meantime. A watch started again would lose what was collected.
void VaultLoadingTest::monitorKeepsItsWatchAcrossStatusChanges()
{
    QTemporaryDir dir;
    makeVault(dir, {{QStringLiteral("cards/4a1--memory.md"), placedCardText}});
    Workbench workbench(dir.path());
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    QSignalSpy stateChanges(&workbench.state(), &WorkbenchState::changed);
    workbench.handleAppear();
    // A change collected by the monitor survives the first load's new status
    // and a later recount of the same folder: the watch is not started again.
    workbench.changeMonitor().recordChange(dir.path() + QStringLiteral("/cards/4a1--memory.md"));
    QVERIFY(applied.wait());
    VaultStatus recounted = workbench.state().vaultStatus();
    recounted.markdownFileCount += 1;
    workbench.state().setVaultStatus(recounted);
    // Drops the signals of the load and the recount, so that the search below sees only what comes
    // later.
    stateChanges.clear();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(stateChanges.cbegin(), stateChanges.cend(),
            [](const QList<QVariant> &args) {
                return args.at(0).value<WorkbenchState::Field>() == WorkbenchState::Field::reloadGeneration;
            }),
        3000);
}

// The counterpart of the test above: the url is the same in both loads, but the status turns
// readable, and this has to start the watch.
void VaultLoadingTest::monitorWatchesFolderThatBecameReadable()
{
    QTemporaryDir parent;
    const QString vault = parent.path() + QStringLiteral("/later");
    Workbench workbench(vault);
    QSignalSpy applied(&workbench, &Workbench::vaultLoadApplied);
    workbench.handleAppear();
    QVERIFY(applied.wait());
    QVERIFY(!workbench.state().vaultStatus().isReadable);
    // Nothing was written for a folder that does not exist.
    QVERIFY(!QFileInfo::exists(vault));

    QDir(parent.path()).mkpath(QStringLiteral("later/cards"));
    write(vault + QStringLiteral("/cards/4a1--memory.md"), placedCardText);
    workbench.loadVault(vault, std::nullopt);
    QVERIFY(applied.wait());
    QVERIFY(workbench.state().vaultStatus().isReadable);
    QTRY_VERIFY(workbench.changeMonitor().watchStatus().isWatching);
}

// Supplies the application object whose event loop the spies and timers need. The class with
// Q_OBJECT is defined in this .cpp, so the moc output is included after it.
QTEST_MAIN(VaultLoadingTest)
#include "tst_vault_loading.moc"
