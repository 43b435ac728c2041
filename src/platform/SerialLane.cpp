/*
 * Holds a QThreadPool to a single thread, so the pool's own queue keeps tasks in order; a lowered
 * lane wraps each task so that the worker lowers its priority before running it.
 */
#include "platform/SerialLane.h"

#include "platform/BackgroundPriority.h"

#include <QThreadPool>

namespace sarvinel {

SerialLane::SerialLane(Priority priority)
    : m_priority(priority)
    , m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setObjectName(QStringLiteral("SerialLane"));
    m_pool->setMaxThreadCount(1);
    // A negative expiry keeps the idle worker alive; by default the pool would end it after 30
    // seconds.
    m_pool->setExpiryTimeout(-1);
}

SerialLane::~SerialLane()
{
    m_pool->waitForDone();
}

void SerialLane::start(std::function<void()> task)
{
    if (m_priority == Priority::belowMainThread) {
        m_pool->start([task = std::move(task)] {
            runBelowMainThreadPriority();
            task();
        });
        return;
    }
    m_pool->start(std::move(task));
}

QThreadPool *SerialLane::pool() const
{
    Q_ASSERT_X(m_priority == Priority::inherited, "SerialLane::pool", "a lowered lane runs its work through start");
    return m_pool.get();
}

bool SerialLane::waitForDone(int milliseconds)
{
    return m_pool->waitForDone(milliseconds);
}

} // namespace sarvinel
