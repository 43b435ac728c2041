#include "platform/SerialLane.h"

#include <QThread>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace sarvinel;

namespace {

int nicenessOfThisThread()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

} // namespace

class SerialLaneTest : public QObject {
    Q_OBJECT

private slots:
    // Saves of one file must land in the order they were asked for: one
    // task at a time, in start order, on one thread that is not the
    // caller's, even when the early tasks are the slow ones.
    void runsTasksOneAtATimeInStartOrder()
    {
        SerialLane lane;
        std::vector<int> order;
        std::atomic<int> running = 0;
        std::atomic<bool> overlapped = false;
        std::vector<QThread *> threads;
        for (int task = 0; task < 100; ++task) {
            lane.start([&, task] {
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                if (task < 5)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                order.push_back(task);
                threads.push_back(QThread::currentThread());
                running.fetch_sub(1);
            });
        }
        QVERIFY(lane.waitForDone());
        std::vector<int> expected(100);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(order, expected);
        QVERIFY(!overlapped);
        QVERIFY(std::all_of(threads.cbegin(), threads.cend(), [&](QThread *thread) { return thread == threads[0]; }));
        QVERIFY(threads[0] != QThread::currentThread());
    }

    // A lane that yields runs below its maker; the maker keeps its priority.
    void aLaneBelowTheMainThreadRunsBelowIt()
    {
        const int mainNiceness = nicenessOfThisThread();
        SerialLane lane(SerialLane::Priority::belowMainThread);
        int seen = mainNiceness;
        lane.start([&seen] { seen = nicenessOfThisThread(); });
        QVERIFY(lane.waitForDone());
        QCOMPARE(seen, std::min(mainNiceness + 10, 19));
        QCOMPARE(nicenessOfThisThread(), mainNiceness);
    }

    // A started save is written even when its owner goes away.
    void destroyingTheLaneWaitsForItsTasks()
    {
        std::atomic<bool> done = false;
        {
            SerialLane lane;
            lane.start([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
            lane.start([&done] { done = true; });
        }
        QVERIFY(done);
    }
};

QTEST_GUILESS_MAIN(SerialLaneTest)
#include "tst_serial_lane.moc"
