#include "platform/BackgroundWork.h"

#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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
    // A load's threads must leave the main thread a core: background work
    // and the threads it starts run below the caller, and the caller keeps
    // its own priority.
    void backgroundWorkRunsBelowTheMainThread()
    {
        const int mainNiceness = nicenessOfThisThread();
        QObject context;
        std::optional<SeenInBackground> seen;
        for (int run = 0; run < 2; ++run) {
            seen.reset();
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
            // Lowered once: a pool thread that runs a second piece of work
            // does not sink further.
            const int expected = std::min(mainNiceness + 10, 19);
            QCOMPARE(seen->worker, expected);
            QCOMPARE(seen->startedByWorker, expected);
        }
        QCOMPARE(nicenessOfThisThread(), mainNiceness);
    }
};

QTEST_GUILESS_MAIN(BackgroundPriorityTest)
#include "tst_background_priority.moc"
