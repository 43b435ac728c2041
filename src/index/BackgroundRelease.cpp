#include "index/BackgroundRelease.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace sarvinel {

namespace {

class ReleaseThread {
public:
    ReleaseThread()
    {
        std::thread([this] { run(); }).detach();
    }

    void post(std::function<void()> release)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(release));
            ++m_posted;
        }
        m_wake.notify_all();
    }

    void waitUntilDone()
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t target = m_posted;
        m_wake.wait(lock, [&] { return m_done >= target; });
    }

private:
    void run()
    {
        // At the main thread's priority, though nobody waits for it: freeing
        // takes the heap's locks, which the main thread takes too, and a
        // lowered thread preempted while holding one on a busy machine made
        // the main thread wait for its turn.
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_pending.empty(); });
            std::function<void()> release = std::move(m_pending.front());
            m_pending.pop_front();
            lock.unlock();
            release();
            // The job's captures die here, outside the lock.
            release = nullptr;
            lock.lock();
            ++m_done;
            m_wake.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_pending;
    std::uint64_t m_posted = 0;
    std::uint64_t m_done = 0;
};

// Never destroyed: values may still be dropped while statics are torn down
// at exit, and whatever is left pending then is the process's to reclaim.
ReleaseThread &releaseThread()
{
    static ReleaseThread *const thread = new ReleaseThread;
    return *thread;
}

} // namespace

void releaseInBackground(std::function<void()> release)
{
    releaseThread().post(std::move(release));
}

void waitForBackgroundReleases()
{
    releaseThread().waitUntilDone();
}

} // namespace sarvinel
