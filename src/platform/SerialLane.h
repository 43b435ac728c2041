#pragma once

#include <functional>
#include <memory>

class QThreadPool;

namespace sarvinel {

// One worker thread of its own that runs the tasks started on it one at a
// time, in the order they were started: the saves of one file, the opening
// of vaults, the frees after a swap. The thread is made once and kept, since
// such work comes in bursts (saves while the user types). Destroying the
// lane waits for the tasks started on it.
class SerialLane final {
public:
    enum class Priority {
        // The priority of whoever made the lane.
        inherited,
        // Below the main thread (runBelowMainThreadPriority): the work
        // yields to the window.
        belowMainThread,
    };

    explicit SerialLane(Priority priority = Priority::inherited);
    ~SerialLane();

    SerialLane(const SerialLane &) = delete;
    SerialLane &operator=(const SerialLane &) = delete;

    // Runs `task` after every task started before it. A task must not
    // throw: nothing is there to catch it (runInBackground and
    // catchingFailure turn a throw into a failure sentence).
    void start(std::function<void()> task);

    // Blocks until every started task has run, or at most `milliseconds`
    // (-1: no limit); true when all of them have. A limit only ends the
    // wait: a task that started is never cut short.
    bool waitForDone(int milliseconds = -1);

    // The lane as a pool, for runInBackground, of a lane at its maker's
    // priority only: a task started on the pool itself bypasses the
    // lowering, so a lowered lane's work goes through start (or the
    // runInBackground that takes the lane).
    QThreadPool *pool() const;

private:
    Priority m_priority;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace sarvinel
