/*
 * Runs a VaultChangeMonitor on temporary folders and checks which paths it delivers, how it groups
 * them and what it reports about its watches. A test builds a vault, starts the monitor with a
 * Recorder's handler, then changes files on disk or feeds paths in through recordChange, and runs
 * the event loop until the expected number of batches has arrived. The watches must be in place
 * before the first change, so the tests wait for the status signal before touching anything.
 * Batches pile up in the Recorder for the length of a test, so later checks compare a running
 * total and pick a batch by its index.
 */
#include "vault/VaultChangeMonitor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

using Batch = std::optional<QSet<QString>>;

// Short, so the tests do not wait for real-time deliveries, yet long enough
// that the events of one file operation arrive within it on a busy machine.
constexpr std::chrono::milliseconds quietPeriod{150};

// Collects what the monitor delivers, with the time of each delivery.
struct Recorder {
    // Grows in step with `times`: the entry at index i of one belongs to the entry at index i of
    // the other.
    QList<Batch> batches;
    QList<qint64> times;
    QElapsedTimer clock;

    // The clock runs from construction, so a test can read `clock.elapsed()` itself and compare
    // the result with an entry of `times`.
    Recorder() { clock.start(); }
    VaultChangeMonitor::ChangeHandler handler()
    {
        // The lambda keeps a pointer to this Recorder, so the Recorder must stay where it is and
        // be alive whenever a delivery runs.
        return [this](const Batch &batch) {
            batches.append(batch);
            times.append(clock.elapsed());
        };
    }
};

// Truncates and rewrites the file in place, unlike saveAtomically(), and makes missing parent
// folders, which are changes of their own when the vault is already watched. The check macros
// return from the function they stand in, so a failure here is recorded and ends this helper, but
// not the calling test.
void writeFile(const QString &path, const QByteArray &content = "text\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

// QSaveFile writes to a temporary file and puts it in place of `path` only on commit(), so the
// folder sees a rename instead of a write to the target. The parent folder must exist already.
void saveAtomically(const QString &path, const QByteArray &content = "saved\n")
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    QVERIFY(file.commit());
}

// The batch's paths relative to the vault, sorted; "<nothing>" for a
// delivery without paths.
QStringList relative(const Batch &batch, const QString &root)
{
    // A missing set and an empty set stay distinguishable: the first gives "<nothing>", the second
    // an empty list.
    if (!batch)
        return {QStringLiteral("<nothing>")};
    QStringList result;
    for (const QString &path : *batch)
        result.append(QDir(root).relativeFilePath(path));
    // QSet has no fixed order, so only a sorted list can be compared with the expected ones, which
    // must be written in sorted order too.
    result.sort();
    return result;
}

} // namespace

class ChangeMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void reportsEachKindOfChange_data();
    void reportsEachKindOfChange();
    void foldersThatAppearAreWatched();
    void burstIsOneBatch();
    void watchesThroughALinkedVaultFolder();
    void readingIsNotAChange();
    void quietPeriodRestartsWithEveryChange();
    void folderOnlyChangesDeliverNothing();
    void stopAndRestartDropPendingChanges();
    void watchLimitIsReported();

private:
    // Starts `monitor` on `root` and waits until the whole tree is watched.
    void startWatching(VaultChangeMonitor &monitor, const QString &root, Recorder &recorder);
};

void ChangeMonitorTest::startWatching(VaultChangeMonitor &monitor, const QString &root, Recorder &recorder)
{
    // The spy must exist before start(), and wait() only counts a signal emitted while it waits,
    // so the monitor has to announce its status from the event loop and not from within start().
    QSignalSpy watching(&monitor, &VaultChangeMonitor::watchStatusChanged);
    monitor.start(root, recorder.handler());
    QVERIFY(watching.wait());
    QVERIFY(monitor.watchStatus().isWatching);
    // isWatching alone is not enough: it is also true when only part of the tree is watched, and
    // then `problem` holds a text.
    QCOMPARE(monitor.watchStatus().problem, QString());
}

// Each row pairs a keyword, which the test below turns into one operation on disk, with the sorted
// paths that its single batch must hold. All rows start from cards/a.md, cards/old/z.md and the
// state file.
void ChangeMonitorTest::reportsEachKindOfChange_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("in-place write") << "append" << QStringList{"cards/a.md"};
    // The save's temporary file (unnamed or "a.md.XXXXXX") is not reported.
    QTest::newRow("atomic save over a file") << "save existing" << QStringList{"cards/a.md"};
    QTest::newRow("atomic save of a new file") << "save new" << QStringList{"cards/new.md"};
    // The temporary file is an ordinary new file here, yet its path is not expected, because it is
    // gone again before the quiet period ends.
    QTest::newRow("temporary file renamed over") << "rename temporary" << QStringList{"cards/a.md"};
    QTest::newRow("deletion") << "delete" << QStringList{"cards/a.md"};
    QTest::newRow("rename names both paths") << "rename" << QStringList{"cards/a.md", "cards/b.md"};
    QTest::newRow("hidden state folder")
        << "state" << QStringList{".duduradiduza/bibliography-path.txt"};
    // Moving a folder raises an event for the folder alone, so the paths below it have to be found
    // by looking inside it.
    QTest::newRow("folder moved in brings its files")
        << "move in" << QStringList{"cards/sub", "cards/sub/deep", "cards/sub/deep/y.md", "cards/sub/x.md"};
    // The files can no longer be listed at their old place, so their paths must come from what was
    // known before the move.
    QTest::newRow("folder moved out takes its files")
        << "move out" << QStringList{"cards/old", "cards/old/z.md"};
    QTest::newRow("folder renamed inside")
        << "rename folder" << QStringList{"cards/old", "cards/old/z.md", "cards/renamed", "cards/renamed/z.md"};
    QTest::newRow("folder deleted") << "delete folder" << QStringList{"cards/old", "cards/old/z.md"};
}

void ChangeMonitorTest::reportsEachKindOfChange()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);

    QTemporaryDir vault;
    // Lies beside the vault, so that a move between the two crosses the edge of the watched tree.
    QTemporaryDir outside;
    const QString root = vault.path();
    // Written before the monitor starts, so that none of these files shows up in a batch.
    writeFile(root + "/cards/a.md");
    writeFile(root + "/cards/old/z.md");
    writeFile(root + "/.duduradiduza/bibliography-path.txt", "refs.bib\n");

    VaultChangeMonitor monitor(quietPeriod);
    Recorder recorder;
    startWatching(monitor, root, recorder);

    if (action == "append") {
        // The write is buffered and reaches the disk when `file` is destroyed at the end of this
        // branch, before the wait for the batch begins.
        QFile file(root + "/cards/a.md");
        QVERIFY(file.open(QIODevice::Append));
        file.write("more\n");
    } else if (action == "save existing") {
        saveAtomically(root + "/cards/a.md");
    } else if (action == "save new") {
        saveAtomically(root + "/cards/new.md");
    } else if (action == "rename temporary") {
        writeFile(root + "/cards/.a.md.tmp", "new text\n");
        // QFile::rename() refuses to replace an existing file, so the replacement needs the C
        // function, which overwrites its target.
        QVERIFY(::rename(QFile::encodeName(root + "/cards/.a.md.tmp").constData(),
                         QFile::encodeName(root + "/cards/a.md").constData()) == 0);
    } else if (action == "delete") {
        QVERIFY(QFile::remove(root + "/cards/a.md"));
    } else if (action == "rename") {
        QVERIFY(QFile::rename(root + "/cards/a.md", root + "/cards/b.md"));
    } else if (action == "state") {
        saveAtomically(root + "/.duduradiduza/bibliography-path.txt", "other.bib\n");
    } else if (action == "move in") {
        // Both files are made while the folder is still outside, so the move is the only thing the
        // monitor can see.
        writeFile(outside.path() + "/sub/x.md");
        writeFile(outside.path() + "/sub/deep/y.md");
        QVERIFY(QDir().rename(outside.path() + "/sub", root + "/cards/sub"));
    } else if (action == "move out") {
        QVERIFY(QDir().rename(root + "/cards/old", outside.path() + "/old"));
    } else if (action == "rename folder") {
        QVERIFY(QDir().rename(root + "/cards/old", root + "/cards/renamed"));
    } else if (action == "delete folder") {
        QVERIFY(QDir(root + "/cards/old").removeRecursively());
    } else {
        QFAIL("unknown action");
    }

    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 5000);
    QCOMPARE(relative(recorder.batches.first(), root), expected);

    if (action == "move out") {
        // The folder is no longer watched where it went.
        writeFile(outside.path() + "/old/w.md");
        // The write outside should cause no delivery, and an absence cannot be waited for. This
        // marker forces a second batch; had the moved folder still been watched, w.md would be in
        // it as well.
        writeFile(root + "/cards/a.md", "marker\n");
        QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, 5000);
        QCOMPARE(relative(recorder.batches.at(1), root), QStringList{"cards/a.md"});
    }
}

void ChangeMonitorTest::foldersThatAppearAreWatched()
{
    QTemporaryDir vault;
    QTemporaryDir outside;
    const QString root = vault.path();
    writeFile(root + "/cards/a.md");
    VaultChangeMonitor monitor(quietPeriod);
    Recorder recorder;
    startWatching(monitor, root, recorder);

    // The three folders are made in quick succession, so an inner one can exist before its parent
    // has a watch. All three must be reported regardless.
    QVERIFY(QDir().mkpath(root + "/cards/x/y/z"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 5000);
    QCOMPARE(relative(recorder.batches.at(0), root), (QStringList{"cards/x", "cards/x/y", "cards/x/y/z"}));

    writeFile(outside.path() + "/moved/m.md");
    QVERIFY(QDir().rename(outside.path() + "/moved", root + "/moved"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, 5000);

    // An inotify watch stays with the folder when it is renamed, so the stored paths of x and of
    // the folders below it have to be updated. Otherwise the last batch would name
    // cards/x/y/z/deep.md.
    QVERIFY(QDir().rename(root + "/cards/x", root + "/cards/w"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 3, 5000);

    // Each new folder is watched under its current path.
    writeFile(root + "/cards/w/y/z/deep.md");
    writeFile(root + "/moved/n.md");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 4, 5000);
    // Two writes in different folders within one quiet period share a batch.
    QCOMPARE(relative(recorder.batches.at(3), root), (QStringList{"cards/w/y/z/deep.md", "moved/n.md"}));
}

// Writes 200 files twice each, once through a rename and once in place, and expects one batch
// naming each file once. This holds only while the gaps between events stay below the quiet
// period.
void ChangeMonitorTest::burstIsOneBatch()
{
    QTemporaryDir vault;
    const QString root = vault.path();
    QDir().mkpath(root + "/cards");
    VaultChangeMonitor monitor(quietPeriod);
    Recorder recorder;
    startWatching(monitor, root, recorder);

    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("cards/%1.md").arg(i);
        saveAtomically(root + "/" + name);
        writeFile(root + "/" + name, "second write\n");
        expected.append(name);
    }
    // Sorts as text, not by number, to match relative(): "cards/10.md" comes before "cards/2.md".
    expected.sort();

    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 10000);
    QCOMPARE(relative(recorder.batches.first(), root), expected);
    // Waits 150 + 300 = 450 ms with the event loop running, long enough for an unwanted second
    // batch to show up.
    QTest::qWait(int(quietPeriod.count()) + 300);
    QCOMPARE(recorder.batches.size(), 1);
}

void ChangeMonitorTest::watchesThroughALinkedVaultFolder()
{
    QTemporaryDir parent;
    QVERIFY(QDir().mkpath(parent.path() + "/real/cards"));
    QVERIFY(QDir().mkpath(parent.path() + "/elsewhere"));
    QVERIFY(QFile::link(parent.path() + "/real", parent.path() + "/vault"));
    // A link inside the vault is reported but not followed.
    QVERIFY(QFile::link(parent.path() + "/elsewhere", parent.path() + "/real/cards/linked"));
    const QString root = parent.path() + "/vault";
    VaultChangeMonitor monitor(quietPeriod);
    Recorder recorder;
    startWatching(monitor, root, recorder);
    // The vault folder and cards make two; a third would mean that the link inside cards had been
    // followed.
    QCOMPARE(monitor.watchStatus().watchedFolderCount, 2);

    writeFile(parent.path() + "/elsewhere/outside.md");
    writeFile(root + "/cards/a.md");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 5000);
    // Compares full paths instead of using relative(), because the prefix matters: paths must
    // begin with the folder given to start(), not with the "real" folder it links to.
    QCOMPARE(recorder.batches.first(), Batch(QSet<QString>{root + "/cards/a.md"}));
}

void ChangeMonitorTest::readingIsNotAChange()
{
    QTemporaryDir vault;
    const QString root = vault.path();
    writeFile(root + "/cards/read.md");
    VaultChangeMonitor monitor(quietPeriod);
    Recorder recorder;
    startWatching(monitor, root, recorder);

    // Opening, reading, closing and listing all touch the vault without altering it. The file
    // written afterwards supplies a batch to wait for, and read.md must be missing from it.
    QFile file(root + "/cards/read.md");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().isEmpty());
    file.close();
    QVERIFY(!QDir(root + "/cards").entryList().isEmpty());
    writeFile(root + "/cards/written.md");

    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 5000);
    QCOMPARE(relative(recorder.batches.first(), root), QStringList{"cards/written.md"});
}

void ChangeMonitorTest::quietPeriodRestartsWithEveryChange()
{
    QTemporaryDir vault;
    const QString root = vault.path();
    // A quiet period three times the gap between changes.
    constexpr int quiet = 300;
    VaultChangeMonitor monitor{std::chrono::milliseconds(quiet)};
    Recorder recorder;
    startWatching(monitor, root, recorder);
    // Neither file is ever created: recordChange() is called directly, so that the timing does not
    // depend on when the system delivers its events.
    const QString a = root + "/cards/a.md";
    const QString b = root + "/cards/b.md";

    // Three changes of one file 0.1 s apart, one of them through "./":
    // one delivery of one path, no earlier than the quiet period after the
    // third.
    monitor.recordChange(a);
    QTest::qWait(100);
    monitor.recordChange(root + "/cards/./a.md");
    QTest::qWait(100);
    monitor.recordChange(a);
    // Read about 200 ms after the first change. A timer still running from that change would fire
    // at 300 ms, only 100 ms from here; one restarted by the third change fires at 500 ms, 300 ms
    // from here. The bound of 250 ms below separates the two and leaves 50 ms for timer
    // inaccuracy.
    const qint64 third = recorder.clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 5000);
    QCOMPARE(recorder.batches.at(0), Batch(QSet<QString>{a}));
    // Not restarted, the wait would have ended 0.1 s after the third change.
    QVERIFY(recorder.times.at(0) - third >= quiet - 50);

    // Two files less than the quiet period apart: one delivery with both.
    monitor.recordChange(a);
    QTest::qWait(quiet / 2);
    monitor.recordChange(b);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, 5000);
    QCOMPARE(recorder.batches.at(1), Batch(QSet<QString>{a, b}));

    // Farther apart than the quiet period: two deliveries.
    monitor.recordChange(a);
    // 600 ms is twice the quiet period, so the batch with `a` goes out during this wait and `b`
    // starts a new one. The total then rises from 2 to 4.
    QTest::qWait(2 * quiet);
    monitor.recordChange(b);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 4, 5000);
    QCOMPARE(recorder.batches.at(2), Batch(QSet<QString>{a}));
    QCOMPARE(recorder.batches.at(3), Batch(QSet<QString>{b}));
}

void ChangeMonitorTest::folderOnlyChangesDeliverNothing()
{
    QTemporaryDir vault;
    const QString root = vault.path();
    VaultChangeMonitor monitor(quietPeriod);
    Recorder recorder;
    startWatching(monitor, root, recorder);

    // A change without a path still leads to a delivery, and two of them within the quiet period
    // to just one.
    monitor.recordChange(std::nullopt);
    monitor.recordChange(std::nullopt);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 5000);
    QCOMPARE(recorder.batches.at(0), Batch()); // nothing, not an empty set

    // Together with an item, the folder message adds nothing.
    monitor.recordChange(std::nullopt);
    monitor.recordChange(root + "/cards/a.md");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 2, 5000);
    QCOMPARE(recorder.batches.at(1), Batch(QSet<QString>{root + "/cards/a.md"}));

    // A change of the vault folder itself, on disk.
    QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 3, 5000);
    // The permissions of the root changed, yet the batch has no paths: the vault folder itself is
    // not named as a changed item.
    QCOMPARE(recorder.batches.at(2), Batch());
}

void ChangeMonitorTest::stopAndRestartDropPendingChanges()
{
    QTemporaryDir first;
    QTemporaryDir second;
    Recorder recorder;

    {
        VaultChangeMonitor neverStarted;
        // Stopping a monitor that was never started must do no harm and leave it without a folder.
        neverStarted.stop();
        QCOMPARE(neverStarted.presentedItemURL(), std::nullopt);
    }

    VaultChangeMonitor monitor(quietPeriod);
    startWatching(monitor, first.path(), recorder);
    QCOMPARE(monitor.presentedItemURL(), std::optional<QString>(first.path()));

    // Stopped with a change collected: never delivered; a change recorded
    // while no handler is stored is dropped too.
    writeFile(first.path() + "/a.md");
    monitor.recordChange(first.path() + "/b.md");
    // Two changes are outstanding here, one made on disk and one recorded directly.
    monitor.stop();
    QCOMPARE(monitor.presentedItemURL(), std::nullopt);
    monitor.recordChange(first.path() + "/c.md");
    QTest::qWait(int(quietPeriod.count()) + 300);
    QCOMPARE(recorder.batches.size(), 0);

    // Starting on another folder drops what the first had collected.
    startWatching(monitor, first.path(), recorder);
    writeFile(first.path() + "/d.md");
    monitor.recordChange(first.path() + "/e.md");
    // Starts again without stop() in between, so start() itself has to discard the pending d.md
    // and e.md and give up the first folder, where f.md is written next.
    startWatching(monitor, second.path(), recorder);
    writeFile(first.path() + "/f.md");
    writeFile(second.path() + "/g.md");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 5000);
    QCOMPARE(relative(recorder.batches.at(0), second.path()), QStringList{"g.md"});

    // Destroyed with a delivery pending: nothing fires afterwards.
    {
        VaultChangeMonitor doomed(quietPeriod);
        startWatching(doomed, second.path(), recorder);
        // Only recorded, not written to disk: `monitor` still watches the second folder and shares
        // this Recorder, so a real file would add a batch of its own and spoil the count below.
        doomed.recordChange(second.path() + "/h.md");
    }
    QTest::qWait(int(quietPeriod.count()) + 300);
    QCOMPARE(recorder.batches.size(), 1);
}

void ChangeMonitorTest::watchLimitIsReported()
{
    QTemporaryDir vault;
    const QString root = vault.path();
    // Makes five folders with the root: the root, cards, cards/a, cards/a/deep and cards/b.
    for (const char *folder : {"cards/a/deep", "cards/b"})
        QVERIFY(QDir().mkpath(root + "/" + folder));

    // Sets the limit to 2, so the outcome does not depend on the system's own setting.
    // startWatching() cannot be used here, since it requires an empty `problem`.
    VaultChangeMonitor monitor(quietPeriod, InotifyFolderWatcher::Options{2});
    Recorder recorder;
    QSignalSpy statusChanges(&monitor, &VaultChangeMonitor::watchStatusChanged);
    monitor.start(root, recorder.handler());
    QVERIFY(statusChanges.wait());

    const FolderWatchStatus status = monitor.watchStatus();
    QVERIFY(status.isWatching);
    QCOMPARE(status.watchedFolderCount, 2);
    // With 2 of 5 folders watched, the root and cards, the other three remain: cards/a,
    // cards/a/deep and cards/b.
    QCOMPARE(status.unwatchedFolderCount, 3);
    QCOMPARE(status.problem,
             QStringLiteral("Only 2 of the 5 folders in this vault are watched for changes: the system's limit on "
                            "watched folders (fs.inotify.max_user_watches, now 2) is reached. Changes made by other "
                            "programs in the other folders will not show until you reload the vault."));

    // The folders nearest the root are the ones watched.
    writeFile(root + "/cards/a/deep/x.md");
    // This file lies directly in cards, which has a watch, while x.md lies two levels further down
    // in a folder without one. Only this one may appear.
    writeFile(root + "/cards/top.md");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.batches.size(), 1, 5000);
    QCOMPARE(relative(recorder.batches.at(0), root), QStringList{"cards/top.md"});

    // Once the unwatched folders are gone, so is the problem.
    QVERIFY(QDir(root + "/cards/a").removeRecursively());
    QVERIFY(QDir(root + "/cards/b").removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(monitor.watchStatus().unwatchedFolderCount, 0, 5000);
    QCOMPARE(monitor.watchStatus().problem, QString());
}

// Creates a QCoreApplication, whose event loop the timers and waits depend on, and needs no
// display. The moc file is included below because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same unit.
QTEST_GUILESS_MAIN(ChangeMonitorTest)
#include "tst_change_monitor.moc"
