/*
 * Drives commands, card saves and reports of outside file changes against a temporary vault and
 * checks what reaches the in-memory index, the selection and the error state. A command runs its
 * worker, then its follow-up, then a refresh that applies the changed files; a reported change
 * goes through a delivery that can be held back after a recent edit of the window's own. Both
 * paths work on the same state and the same pending changes, so the tests mostly make them
 * overlap. They run the event loop until the work has landed, then often compare the index with a
 * full load from disk.
 */
#include "workbench/CardMutationQueue.h"
#include "workbench/CardSaveActions.h"
#include "workbench/CommandFrame.h"
#include "workbench/RefreshIndicator.h"
#include "workbench/VaultChangeDelivery.h"
#include "workbench/VaultLoading.h"
#include "workbench/VaultRefresh.h"
#include "workbench/WorkbenchSessions.h"
#include "workbench/WorkbenchState.h"

#include "store/InboxCardWriters.h"

#include "support/TestFiles.h"
#include "support/VaultIndexComparison.h"

#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <limits>
#include <memory>
#include <stdexcept>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// One window's pieces, wired as the workbench wires them, with no change
// monitor: outside changes are reported by the test.
struct Window {
    // Declared first because the state below takes its path while being constructed, and members
    // are destroyed in reverse order, so the folder outlives everything that works in it.
    QTemporaryDir dir;
    NoWorkbenchSessions sessions;
    WorkbenchState state{dir.path()};
    RefreshIndicator indicator{state};
    PendingIndexChanges pending;
    VaultChangeDelivery delivery{state, sessions, indicator, pending};
    // The callback is how a command drops a delivered refresh that is still waiting. It reaches
    // the delivery through this, so the delivery has to stay declared before the frame.
    CommandFrame frame{state, sessions, indicator, pending, [this] { delivery.cancel(); }};
    CardMutationQueue queue;
    CardSaveActions saves{state, queue};

    // The two cards are written before the vault is loaded, so each test starts with an index that
    // already holds 4 and 4a. The delivery is hooked up to the frame and the queue before any work
    // is started.
    Window()
    {
        write(card("4--root.md"), placedCardFileText(QStringLiteral("4"), QStringLiteral("Root")));
        write(card("4a--lamp.md"), placedCardFileText(QStringLiteral("4a"), QStringLiteral("Lamp"), QStringLiteral("Body.")));
        applyLoadedVault(state, sessions, loadVaultSnapshot(dir.path(), std::nullopt), dir.path());
        delivery.followCommandRefreshesOf(frame);
        delivery.followCardSavesOf(queue);
        // Hands each applied save, with the stamp from reading the file back, to the pending
        // changes. This is the record that lets a later report of the same file be recognised as
        // the window's own write.
        QObject::connect(&saves, &CardSaveActions::savedCardApplied, &saves,
            [this](const CardFieldItem &saved, const std::optional<FileStamp> &readBackStamp) {
                pending.recordSave(saved, readBackStamp);
            });
    }
    QString vault() const { return dir.path(); }
    QString card(const QString &name) const { return dir.path() + QStringLiteral("/cards/") + name; }

    // A command that writes a new inbox card and refreshes for it.
    void createInbox(const QString &title, QStringList *applied = nullptr)
    {
        // The worker holds its own copies of the vault path and title, so it needs nothing from
        // the window while it runs. The list behind the applied pointer is written when the
        // refresh lands and must still exist then.
        CardCommand<UnplacedCard> command;
        command.worker = [vault = vault(), title] {
            return createInboxCard(vault, title, QString(), QDateTime::currentDateTimeUtc());
        };
        command.changedFiles = [](const UnplacedCard &card) { return QSet<QString>{card.fileURL}; };
        // Notes the title only if the index handed over by the refresh really holds the new card,
        // so an entry in the list means found in the index and not merely that the action ran.
        command.applyAction = [applied](const UnplacedCard &card, const VaultIndex &index) {
            if (applied && index.unplacedCard(card.id))
                applied->append(card.title);
        };
        frame.run(command);
    }

    // Every queued save, command and refresh has landed.
    void settle()
    {
        // Saves and workers are finished first because their results can still start refreshes.
        // The timed waits that follow run the event loop, which is what lets those results and the
        // delayed deliveries be handled.
        queue.waitForDone();
        frame.waitForCommandWorkers();
        // Past the hold-back, then until no refresh is left to apply.
        QTest::qWait(VaultChangeDelivery::holdBackMilliseconds + 300);
        QTRY_VERIFY(!delivery.isPending());
        QTest::qWait(50);
    }

    void compareWithDisk()
    {
        // The window's index has been built up by patches, the other one comes from reading the
        // whole folder again. A file that a refresh missed, or a removal it did not notice, shows
        // up as a difference between the two.
        compareWithFullLoad(state.vaultIndex(), loadVaultProjectionSnapshot(vault()).index, true);
    }
};

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot whose name
// ends in _data supplies the rows for the test of the same name, which then runs once for each
// row.
class CommandFrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test function and each data row, so settings stored by one of them do not
    // carry over to the next.
    void init() { QSettings().clear(); }

    void preconditionFailureStartsNothing();
    void failingWorkerChangesOnlyTheError();
    void successRefreshesTheChangedFiles();
    void quickCommandsAllReachTheIndex();
    void commandWorkersRunOneAtATime();
    void refreshForAnotherFolderIsDropped();
    void commandSuccessCancelsAWaitingDeliveredRefresh();
    void theEchoOfACommandKeepsItsRefresh();

    void holdBack_data();
    void holdBack();
    void deliveredChangesArePatchedIn();
    void aSelectionMadeWhileAReportWaitsStays_data();
    void aSelectionMadeWhileAReportWaitsStays();
    void reportsThatReplaceEachOtherLoseNoFile();
    void vaultEmptiedAtOnceIsNotApplied();
    void savesDuringTheHoldBackStay();
    void theEchoOfASaveIsNotReadAgain();
    void aRefreshWaitsForTheSavesUnderWay();
    void indexMatchesTheDiskAfterMixedWork();
};

void CommandFrameTest::preconditionFailureStartsNothing()
{
    NoWorkbenchSessions sessions;
    WorkbenchState state(std::nullopt);
    RefreshIndicator indicator(state);
    PendingIndexChanges pending;
    // With no vault open and an empty cancel callback, the frame can only refuse. The generation
    // is taken beforehand so that a reload started by the refusal would show as a changed number.
    CommandFrame frame(state, sessions, indicator, pending, {});
    const VaultReloadGeneration generation = state.reloadGeneration();
    QCOMPARE(frame.requireOpenVault(QStringLiteral("Open a vault before choosing a bibliography.")), std::nullopt);
    QCOMPARE(state.cardError()->title, QStringLiteral("Card Error"));
    QCOMPARE(state.cardError()->message, QStringLiteral("Open a vault before choosing a bibliography."));
    QCOMPARE(state.reloadGeneration(), generation);
    QVERIFY(!indicator.isArmed());
}

void CommandFrameTest::failingWorkerChangesOnlyTheError()
{
    Window window;
    const VaultReloadGeneration generation = window.state.reloadGeneration();
    const QList<ZettelCard> cards = window.state.vaultIndex().cards();
    bool followedUp = false;
    CardCommand<int> command;
    // The return type has to be spelled out: a lambda that only throws is deduced to return void,
    // which does not fit a command whose worker yields an int.
    command.worker = []() -> int { throw std::runtime_error("The disk is full."); };
    command.failurePrefix = QStringLiteral("Could not update the Index: ");
    command.changedFiles = [](int) { return QSet<QString>(); };
    command.succeeded = [&](int) { followedUp = true; };
    window.frame.run(command);
    QTRY_VERIFY(window.state.cardError().has_value());
    QCOMPARE(window.state.cardError()->message, QStringLiteral("Could not update the Index: The disk is full."));
    QCOMPARE(window.state.reloadGeneration(), generation);
    QCOMPARE(window.state.vaultIndex().cards(), cards);
    // The lowest qint64 is the value for never edited. A failed command must leave it alone, or
    // reports from outside would be held back after a write that did not happen.
    QCOMPARE(window.state.lastEditorMutationAt(), std::numeric_limits<qint64>::min());
    QVERIFY(!window.indicator.isArmed());
    QVERIFY(!followedUp);
}

void CommandFrameTest::successRefreshesTheChangedFiles()
{
    Window window;
    const ID lamp = ID::placed(window.card("4a--lamp.md"));
    QStringList steps;
    CardCommand<QString> command;
    command.worker = [path = window.card("5--new.md")] {
        write(path, placedCardFileText(QStringLiteral("5"), QStringLiteral("New")));
        return path;
    };
    command.changedFiles = [](const QString &path) { return QSet<QString>{path}; };
    command.selectionToRestore = lamp;
    // The two lambdas record their order in one list. The follow-up runs as soon as the worker has
    // succeeded, while this action waits for the refresh and is given an index that already
    // contains the new file.
    command.applyAction = [&](const QString &path, const VaultIndex &index) {
        steps.append(index.card(path) ? QStringLiteral("applied with the new card") : QStringLiteral("applied without it"));
    };
    command.succeeded = [&](const QString &) { steps.append(QStringLiteral("followed up")); };
    window.frame.run(command);
    QTRY_COMPARE(steps.size(), 2);
    QCOMPARE(steps, (QStringList{QStringLiteral("followed up"), QStringLiteral("applied with the new card")}));
    QCOMPARE(window.state.cardError(), std::nullopt);
    QVERIFY(window.state.lastEditorMutationAt() > 0);
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(lamp));
    // Two cards from the window's setup plus the one the worker wrote.
    QCOMPARE(window.state.vaultStatus().markdownFileCount, 3);
    window.compareWithDisk();
}

void CommandFrameTest::quickCommandsAllReachTheIndex()
{
    Window window;
    QStringList applied;
    // The three commands are started without waiting in between, so a later one can overtake the
    // refresh of an earlier one. The count of three cards is what shows that an overtaken refresh
    // did not take its file with it.
    window.createInbox(QStringLiteral("First"), &applied);
    window.createInbox(QStringLiteral("Second"), &applied);
    window.createInbox(QStringLiteral("Third"), &applied);
    window.settle();
    QCOMPARE(window.state.vaultIndex().unplacedCards().size(), 3);
    // Whichever refresh was applied last found its card; none lost one.
    QVERIFY(applied.contains(QStringLiteral("Third")));
    window.compareWithDisk();
}

void CommandFrameTest::commandWorkersRunOneAtATime()
{
    Window window;
    // Shared ownership, copied into each worker, keeps the counters alive for as long as a worker
    // may still use them, even if the test function has already returned.
    auto running = std::make_shared<std::atomic<int>>(0);
    auto most = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 4; ++i) {
        CardCommand<int> command;
        command.worker = [running, most] {
            const int now = ++*running;
            *most = std::max(most->load(), now);
            // Keeps each worker busy long enough for an overlap to show. If a second one started
            // during these 20 ms, its increment would give 2 and the highest value would no longer
            // be 1.
            QThread::msleep(20);
            --*running;
            return 0;
        };
        command.succeeded = [](int) {};
        window.frame.run(command);
    }
    window.frame.waitForCommandWorkers();
    QCOMPARE(most->load(), 1);
}

void CommandFrameTest::refreshForAnotherFolderIsDropped()
{
    Window window;
    window.createInbox(QStringLiteral("First"));
    window.frame.waitForCommandWorkers();
    // The worker's success comes on the next turn; the other vault opens first.
    QTemporaryDir other;
    // At this point the new inbox file is on disk in the first vault, but its success has not been
    // handled. Changing the folder and emptying the index here makes the coming refresh belong to
    // a vault that is no longer open.
    window.state.setVaultStatus(unloadedVaultStatus(other.path()));
    window.state.setVaultIndex(VaultIndex::empty());
    QTest::qWait(200);
    // Had the late refresh been applied, the first vault's two placed cards and its new inbox card
    // would appear here.
    QCOMPARE(window.state.vaultIndex().cards().size(), 0);
    QCOMPARE(window.state.vaultIndex().unplacedCards().size(), 0);
}

void CommandFrameTest::commandSuccessCancelsAWaitingDeliveredRefresh()
{
    Window window;
    // An edit marked as just made starts the hold-back. Without it the report would be due at once
    // and there would be no waiting delivery for the command to cancel.
    window.state.setLastEditorMutationAt(QDateTime::currentMSecsSinceEpoch());
    write(window.card("6--outside.md"), placedCardFileText(QStringLiteral("6"), QStringLiteral("Outside")));
    window.delivery.schedule(window.vault(), QSet<QString>{window.card("6--outside.md")});
    QVERIFY(window.delivery.isPending());
    window.createInbox(QStringLiteral("Mine"));
    QTRY_VERIFY(!window.delivery.isPending());
    // The command's refresh took the delivered file along.
    QTRY_COMPARE(window.state.vaultIndex().unplacedCards().size(), 1);
    QVERIFY(window.state.vaultIndex().card(window.card("6--outside.md")));
}

// On a big vault the refresh after a command can outlast the 0.7 s after
// which the monitor reports the command's own write. That report used to
// make the refresh stale: the new inbox card was listed by the later
// delivered refresh, but never selected, and the filter kept its text.
void CommandFrameTest::theEchoOfACommandKeepsItsRefresh()
{
    Window window;
    QStringList applied;
    std::optional<ID> created;
    CardCommand<UnplacedCard> command;
    command.worker = [vault = window.vault()] {
        return createInboxCard(vault, QStringLiteral("Echoed"), QString(), QDateTime::currentDateTimeUtc());
    };
    command.changedFiles = [](const UnplacedCard &card) { return QSet<QString>{card.fileURL}; };
    // The ID of the new card exists only once the worker has returned, so the selection is
    // computed from its result instead of being set on the command beforehand.
    command.selectionAfter = [](const UnplacedCard &card) { return std::optional(ID::unplaced(card.id)); };
    command.applyAction = [&](const UnplacedCard &card, const VaultIndex &) { applied.append(card.title); };
    // The refresh has started; the echo arrives before it lands.
    command.succeeded = [&](const UnplacedCard &card) {
        created = ID::unplaced(card.id);
        window.delivery.schedule(window.vault(), QSet<QString>{card.fileURL});
    };
    window.frame.run(command);
    window.settle();
    // Exactly one entry is expected: the echo must neither make the command's own refresh stale,
    // which would leave the list empty, nor cause its action to run a second time.
    QCOMPARE(applied, QStringList{QStringLiteral("Echoed")});
    // The echo's refresh, applied after it, keeps the command's selection.
    QCOMPARE(window.state.selectedCardFieldItemID(), created);
    window.compareWithDisk();
}

void CommandFrameTest::holdBack_data()
{
    QTest::addColumn<qint64>("sinceEdit");
    QTest::addColumn<qint64>("delay");
    // The delay is what remains of 1200 ms since the last edit: 1200 - 200 = 1000. From 1200 ms on
    // nothing remains, so the next two rows expect 0.
    QTest::newRow("0.2 s after a save") << qint64(200) << qint64(1000);
    QTest::newRow("5 s after a save") << qint64(5000) << qint64(0);
    QTest::newRow("exactly 1.2 s") << qint64(1200) << qint64(0);
    // The edit lies 3 s in the future here. Plain subtraction would give 1200 + 3000 = 4200 ms,
    // but the wait is capped at one full hold-back.
    QTest::newRow("a clock set back") << qint64(-3000) << qint64(1200);
}

void CommandFrameTest::holdBack()
{
    QFETCH(qint64, sinceEdit);
    QFETCH(qint64, delay);
    const qint64 now = 1'800'000'000'000;
    QCOMPARE(VaultChangeDelivery::holdBackDelay(now - sinceEdit, now), delay);
    // Never edited: the distant past.
    QCOMPARE(VaultChangeDelivery::holdBackDelay(std::numeric_limits<qint64>::min(), now), qint64(0));
}

void CommandFrameTest::deliveredChangesArePatchedIn()
{
    Window window;
    window.state.setSelectedCardFieldItemID(ID::placed(window.card("4a--lamp.md")));
    // One report covers an edited, an added and a removed file, so a single refresh has to handle
    // all three kinds of change.
    write(window.card("4a--lamp.md"), placedCardFileText(QStringLiteral("4a"), QStringLiteral("Lamp"), QStringLiteral("Edited elsewhere.")));
    write(window.card("5--new.md"), placedCardFileText(QStringLiteral("5"), QStringLiteral("New")));
    QFile::remove(window.card("4--root.md"));
    const int focusResets = window.state.focusResetToken();
    window.delivery.schedule(window.vault(),
        QSet<QString>{window.card("4a--lamp.md"), window.card("5--new.md"), window.card("4--root.md")});
    QTRY_VERIFY(window.state.vaultIndex().card(window.card("5--new.md")));
    window.compareWithDisk();
    // A refresh caused by another program must not move the keyboard focus or the selection, even
    // though the selected card is itself one of the changed files.
    QCOMPARE(window.state.focusResetToken(), focusResets);
    QCOMPARE(window.state.selectedPlacementAnchorID(), std::optional(window.card("4a--lamp.md")));
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(ID::placed(window.card("4a--lamp.md"))));
}

// A report of another program's write waits out the hold-back and then its
// refresh: the user goes on choosing rows meanwhile. The refresh used to put
// back the row selected when the report arrived, so the card pane turned
// back to it under the user's keys.
void CommandFrameTest::aSelectionMadeWhileAReportWaitsStays_data()
{
    QTest::addColumn<QString>("chosenFile");
    QTest::addColumn<QString>("expectedFile");
    QTest::newRow("another card") << QStringLiteral("4--root.md") << QStringLiteral("4--root.md");
    QTest::newRow("the card the report removes") << QStringLiteral("5--gone.md") << QString();
    QTest::newRow("no card") << QString() << QString();
}

void CommandFrameTest::aSelectionMadeWhileAReportWaitsStays()
{
    QFETCH(QString, chosenFile);
    QFETCH(QString, expectedFile);
    Window window;
    // The card must be in the index before the actual scenario starts, so that it can be selected
    // later and then disappear with the report.
    write(window.card("5--gone.md"), placedCardFileText(QStringLiteral("5"), QStringLiteral("Gone")));
    window.delivery.schedule(window.vault(), QSet<QString>{window.card("5--gone.md")});
    window.settle();
    // Turns a file name from the data rows into a selection, with an empty name meaning that
    // nothing is selected. The chosen and the expected value go through the same conversion.
    const auto placed = [&](const QString &file) {
        return file.isEmpty() ? std::optional<ID>() : std::optional(ID::placed(window.card(file)));
    };
    // The starting selection differs from the expected result of every row, so a refresh that put
    // the old row back would fail each of them.
    window.state.setSelectedCardFieldItemID(placed(QStringLiteral("4a--lamp.md")));

    // The window wrote a moment ago: the report waits.
    window.state.setLastEditorMutationAt(QDateTime::currentMSecsSinceEpoch());
    write(window.card("6--outside.md"), placedCardFileText(QStringLiteral("6"), QStringLiteral("Outside")));
    QFile::remove(window.card("5--gone.md"));
    window.delivery.schedule(window.vault(), QSet<QString>{window.card("6--outside.md"), window.card("5--gone.md")});
    QVERIFY(window.delivery.isPending());
    // Has to come after the report was scheduled and before it is applied; only then do the
    // selection at arrival and the selection at landing differ.
    window.state.setSelectedCardFieldItemID(placed(chosenFile));
    window.settle();

    QVERIFY(window.state.vaultIndex().card(window.card("6--outside.md")));
    QCOMPARE(window.state.selectedCardFieldItemID(), placed(expectedFile));
}

void CommandFrameTest::reportsThatReplaceEachOtherLoseNoFile()
{
    Window window;
    // The window wrote a moment ago: both reports wait, the first is replaced.
    window.state.setLastEditorMutationAt(QDateTime::currentMSecsSinceEpoch());
    write(window.card("5--first.md"), placedCardFileText(QStringLiteral("5"), QStringLiteral("First")));
    window.delivery.schedule(window.vault(), QSet<QString>{window.card("5--first.md")});
    write(window.card("6--second.md"), placedCardFileText(QStringLiteral("6"), QStringLiteral("Second")));
    // The second report names only its own file. The first card can reach the index only if the
    // files of the replaced report are kept and added to the next refresh.
    window.delivery.schedule(window.vault(), QSet<QString>{window.card("6--second.md")});
    window.settle();
    window.compareWithDisk();
}

void CommandFrameTest::vaultEmptiedAtOnceIsNotApplied()
{
    Window window;
    const QList<ZettelCard> cards = window.state.vaultIndex().cards();
    QFile::remove(window.card("4--root.md"));
    QFile::remove(window.card("4a--lamp.md"));
    // No file list is given, so the report does not say which files changed. The refresh meets a
    // folder without its two cards and has to keep the old index, which is why this test does not
    // compare with the disk at the end.
    window.delivery.schedule(window.vault(), std::nullopt);
    window.settle();
    QCOMPARE(window.state.vaultIndex().cards(), cards);
    QVERIFY(!window.indicator.isArmed());
    QVERIFY(!window.state.isRefreshingVault());
}

void CommandFrameTest::savesDuringTheHoldBackStay()
{
    Window window;
    write(window.card("5--outside.md"), placedCardFileText(QStringLiteral("5"), QStringLiteral("Outside")));
    // The save is queued before the report of a different file arrives. The refresh for that file
    // must not bring back the lamp card as it was before the save.
    window.saves.updateCardBody(*window.state.vaultIndex().card(window.card("4a--lamp.md")), QStringLiteral("Saved."));
    window.delivery.schedule(window.vault(), QSet<QString>{window.card("5--outside.md")});
    window.settle();
    QCOMPARE(window.state.vaultIndex().card(window.card("4a--lamp.md"))->body, QStringLiteral("Saved."));
    window.compareWithDisk();
}

void CommandFrameTest::theEchoOfASaveIsNotReadAgain()
{
    // The file a save wrote and read back is reported changed, as the
    // window's own write comes back from the change monitor: the index holds
    // what the file holds, and the card stays the one the save read back
    // instead of a parse of the same file.
    Window window;
    const QString lamp = window.card("4a--lamp.md");
    window.saves.updateCardBody(*window.state.vaultIndex().card(lamp), QStringLiteral("Saved."));
    window.settle();
    const QString savedBody = window.state.vaultIndex().card(lamp)->body;
    QCOMPARE(savedBody, QStringLiteral("Saved."));
    window.delivery.schedule(window.vault(), QSet<QString>{lamp});
    window.settle();
    // Compares addresses, not text. Copies of a QString share one buffer, so an equal pointer
    // means the index still holds the string from the save, while a new parse would have equal
    // text in another buffer. Keeping savedBody alive also stops that address from being freed and
    // used again.
    QCOMPARE(window.state.vaultIndex().card(lamp)->body.constData(), savedBody.constData());

    // Another program's write to the same file is read.
    write(lamp, placedCardFileText(QStringLiteral("4a"), QStringLiteral("Lamp"), QStringLiteral("Elsewhere.")));
    window.delivery.schedule(window.vault(), QSet<QString>{lamp});
    window.settle();
    QCOMPARE(window.state.vaultIndex().card(lamp)->body, QStringLiteral("Elsewhere."));
    window.compareWithDisk();
}

void CommandFrameTest::aRefreshWaitsForTheSavesUnderWay()
{
    // The echo of a save arrives while the save still runs (a long card on
    // a busy machine): the refresh waits for the save to land instead of
    // parsing the file beside it, and then does not read it again.
    Window window;
    const QString lamp = window.card("4a--lamp.md");
    // Starts at zero, so the job queued next blocks in acquire until the test releases it. The
    // save queued behind that job therefore stays under way for as long as the test needs.
    QSemaphore saveMayRun;
    // A failed check still lets the queue end, which the window waits for.
    auto letSaveRun = qScopeGuard([&saveMayRun] { saveMayRun.release(); });
    window.queue.enqueue<bool>(
        [&saveMayRun](SavedCardRecords &) {
            saveMayRun.acquire();
            return true;
        },
        [](const BackgroundOutcome<bool> &) {});
    window.saves.updateCardBody(*window.state.vaultIndex().card(lamp), QStringLiteral("Saved."));
    QVERIFY(window.queue.isBusy());
    window.delivery.schedule(window.vault(), QSet<QString>{lamp});
    // Past the hold-back after the save's edit: the refresh still waits.
    QTest::qWait(VaultChangeDelivery::holdBackMilliseconds + 300);
    // By now the hold-back alone would have let the refresh start. That the delivery is still
    // pending and the indicator not armed shows that it is the unfinished save that holds it.
    QVERIFY(window.delivery.isPending());
    QVERIFY(!window.indicator.isArmed());

    // The release is done by hand from here on, so the guard is switched off to keep it from
    // releasing a second time.
    letSaveRun.dismiss();
    saveMayRun.release();
    window.settle();
    QVERIFY(!window.queue.isBusy());
    const std::optional<ZettelCard> saved = window.state.vaultIndex().card(lamp);
    QVERIFY(saved);
    QCOMPARE(saved->body, QStringLiteral("Saved."));
    window.compareWithDisk();
}

void CommandFrameTest::indexMatchesTheDiskAfterMixedWork()
{
    Window window;
    for (int round = 0; round < 3; ++round) {
        const QString n = QString::number(round);
        // Saves handed the card as the pane had it at the start of the round.
        ZettelCard lamp;
        // Looked up again in each round, since the saves of the round before have changed the
        // card. All three saves below get this one copy, so by the time the title is saved the
        // body in it is already out of date.
        for (const ZettelCard &card : window.state.vaultIndex().cards()) {
            if (card.zettelID == u"4a")
                lamp = card;
        }
        window.saves.updateCardBody(lamp, QStringLiteral("Body ") + n);
        window.saves.updateCardTitle(lamp, QStringLiteral("Lamp ") + n);
        window.createInbox(QStringLiteral("Inbox ") + n);
        window.saves.updateCardHubStatus(lamp, round % 2 == 0);
        // Rounds 0, 1 and 2 write cards 10, 11 and 12, so the outside files never collide with
        // each other or with the cards 4 and 4a.
        const QString outside = window.card(QStringLiteral("%1--outside.md").arg(10 + round));
        write(outside, placedCardFileText(QString::number(10 + round), QStringLiteral("Outside ") + n));
        window.delivery.schedule(window.vault(), QSet<QString>{outside});
        // Pauses of 0, 300 and 600 ms let saves, commands and reports overlap differently in each
        // round. All are shorter than the 1200 ms hold-back, so a report can still be waiting when
        // the next round begins.
        QTest::qWait(round * 300);
    }
    window.settle();
    QCOMPARE(window.state.cardError(), std::nullopt);
    window.compareWithDisk();
}

// Creates a QCoreApplication, which gives the tests the event loop they wait on without needing a
// display. The moc file is included below because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(CommandFrameTest)
#include "tst_command_frame.moc"
