#include "index/BackgroundRelease.h"

#include "platform/SerialLane.h"

namespace sarvinel {

namespace {

// At the main thread's priority, though nobody waits for it: freeing takes
// the heap's locks, which the main thread takes too, and a lowered thread
// preempted while holding one on a busy machine made the main thread wait
// for its turn. Never destroyed: values may still be dropped while statics
// are torn down at exit, and whatever is left pending then is the
// process's to reclaim.
SerialLane &releaseLane()
{
    static SerialLane *const lane = new SerialLane;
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
