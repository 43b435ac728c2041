#pragma once

#include "platform/SerialLane.h"

#include <QSemaphore>

#include <memory>
#include <utility>

namespace sarvinel::testing {

// Keeps a lane busy with a task of its own from construction until
// `release` (or the holder's end, should a check fail first), so that a case
// sees the work started on the lane meanwhile wait for it.
class HeldLane {
public:
    explicit HeldLane(SerialLane &lane)
    {
        // Shared with the task, which may still hold them when the holder
        // is gone.
        auto started = std::make_shared<QSemaphore>();
        lane.start([started, mayEnd = m_mayEnd] {
            started->release();
            mayEnd->acquire();
        });
        started->acquire();
    }
    ~HeldLane() { release(); }

    HeldLane(const HeldLane &) = delete;
    HeldLane &operator=(const HeldLane &) = delete;

    void release()
    {
        if (!std::exchange(m_released, true))
            m_mayEnd->release();
    }

private:
    std::shared_ptr<QSemaphore> m_mayEnd = std::make_shared<QSemaphore>();
    bool m_released = false;
};

} // namespace sarvinel::testing
