#include "index/BackgroundRelease.h"

#include "platform/SerialLane.h"

namespace sarvinel {

namespace {

// Freeing is never what the window waits for. Never destroyed: values may
// still be dropped while statics are torn down at exit, and whatever is
// left pending then is the process's to reclaim.
SerialLane &releaseLane()
{
    static SerialLane *const lane = new SerialLane(SerialLane::Priority::belowMainThread);
    return *lane;
}

} // namespace

void releaseInBackground(std::function<void()> release)
{
    // The job's captures die on the lane with the job itself.
    releaseLane().start(std::move(release));
}

void waitForBackgroundReleases()
{
    releaseLane().waitForDone();
}

} // namespace sarvinel
