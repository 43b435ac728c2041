#include "platform/BackgroundWork.h"

#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <thread>

using namespace sarvinel;

namespace {

int nicenessOfThisThread()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

struct SeenInBackground {
    int worker = 0;
    int startedByWorker = 0;
};

} // namespace

class BackgroundPriorityTest : public QObject {
    Q_OBJECT

private slots:
    // Background work is what the user waits for (a load, a refresh, a
    // check) and shares the heap's locks with the main thread: it and the
    // threads it starts run at the main thread's priority. Lowered, they
    // kept the main thread of a busy machine asleep on a lock they held.
    void backgroundWorkRunsAtTheMainThreadsPriority()
    {
        const int mainNiceness = nicenessOfThisThread();
        QObject context;
        std::optional<SeenInBackground> seen;
        runInBackground<SeenInBackground>(
            &context,
            [] {
                SeenInBackground result;
                result.worker = nicenessOfThisThread();
                std::thread([&result] { result.startedByWorker = nicenessOfThisThread(); }).join();
                return result;
            },
            [&seen](const SeenInBackground &result) { seen = result; }, [](const QString &) {});
        QTRY_VERIFY(seen.has_value());
        QCOMPARE(seen->worker, mainNiceness);
        QCOMPARE(seen->startedByWorker, mainNiceness);
    }
};

QTEST_GUILESS_MAIN(BackgroundPriorityTest)
#include "tst_background_priority.moc"
