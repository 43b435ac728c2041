/*
 * Times a folder watcher on a generated tree: first how long it takes to report that it is
 * watching, then how long until it has reported a burst of appends. The watcher's callbacks update
 * a Waiter under its mutex and notify, while the benchmark's thread sleeps in waitFor until its
 * condition holds.
 */
#include "BenchSize.h"

#include "platform/InotifyFolderWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

using namespace sarvinel;

namespace {

// A vault of `fileCount` card files spread over folders of 100 files each.
struct GeneratedVault {
    QTemporaryDir dir;
    int fileCount;

    explicit GeneratedVault(int count)
        : fileCount(count)
    {
        for (int i = 0; i < fileCount; ++i) {
            const QString folder = dir.path() + QStringLiteral("/cards/f%1").arg(i / 100);
            // Numbers run in sequence, so each folder is made just before its first file: file 200
            // creates f2, and 201 to 299 reuse it.
            if (i % 100 == 0)
                QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/%1--card.md").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write("body\n");
        }
    }
};

// Waits on the watcher's thread's news.
struct Waiter {
    std::mutex mutex;
    std::condition_variable changed;
    bool watching = false;
    qsizetype changes = 0;

    InotifyFolderWatcher::ChangesCallback onChanges()
    {
        // The callback keeps a pointer to this Waiter, which must therefore outlive the watcher.
        return [this](const FolderChangeBatch &batch) {
            std::lock_guard lock(mutex);
            changes += batch.changes.size();
            changed.notify_all();
        };
    }
    InotifyFolderWatcher::StatusCallback onStatus()
    {
        return [this](const FolderWatchStatus &status) {
            std::lock_guard lock(mutex);
            watching = status.isWatching;
            changed.notify_all();
        };
    }
    template<typename Predicate>
    void waitFor(Predicate predicate)
    {
        // The predicate is tested under the lock before any sleep, so news that came earlier is
        // not missed.
        std::unique_lock lock(mutex);
        changed.wait(lock, predicate);
    }
};

// Time from starting the watch until every folder of the vault is watched.
void watchWholeVault(benchmark::State &state)
{
    const GeneratedVault vault(benchSize(30000, 200));
    for (auto _ : state) {
        // Declared before the watcher, so it is destroyed after it.
        Waiter waiter;
        InotifyFolderWatcher watcher(vault.dir.path(), waiter.onChanges(), waiter.onStatus());
        waiter.waitFor([&] { return waiter.watching; });
    }
    state.counters["files"] = vault.fileCount;
}
BENCHMARK(watchWholeVault)->Unit(benchmark::kMillisecond)->UseRealTime();

// Time until the watcher has named every file of a burst of rewrites.
void reportBurstOfRewrites(benchmark::State &state)
{
    const GeneratedVault vault(benchSize(5000, 100));
    Waiter waiter;
    InotifyFolderWatcher watcher(vault.dir.path(), waiter.onChanges(), waiter.onStatus());
    // Writing starts only once the watch is up; otherwise early changes could go unreported and
    // the count would fall short.
    waiter.waitFor([&] { return waiter.watching; });
    for (auto _ : state) {
        {
            // The watcher's thread adds to the same count, so the reset needs the lock, which is
            // released before the writes begin.
            std::lock_guard lock(waiter.mutex);
            waiter.changes = 0;
        }
        for (int i = 0; i < vault.fileCount; ++i) {
            QFile file(vault.dir.path() + QStringLiteral("/cards/f%1/%2--card.md").arg(i / 100).arg(i));
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write("more\n");
        }
        // Changes are added a batch at a time and may pass the file count, hence the comparison
        // with >=.
        waiter.waitFor([&] { return waiter.changes >= vault.fileCount; });
    }
    state.counters["files"] = vault.fileCount;
}
// Wall time is used because the measuring thread mostly sleeps while it waits.
BENCHMARK(reportBurstOfRewrites)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
