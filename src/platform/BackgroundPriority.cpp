#include "platform/BackgroundPriority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace sarvinel {

namespace {

#ifdef Q_OS_LINUX
// Steps of niceness below the thread's own. Ten gives the main thread about
// nine times the weight of a background thread on a shared core.
constexpr int backgroundNicenessSteps = 10;
constexpr int lowestNiceness = 19;

void lowerThisThreadsPriority()
{
    // On Linux the niceness belongs to each thread, named by its thread ID.
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return;
    // A failure leaves the thread as it was: slower to yield, no worse.
    setpriority(PRIO_PROCESS, thread, std::min(current + backgroundNicenessSteps, lowestNiceness));
}
#endif

} // namespace

void runBelowMainThreadPriority()
{
#ifdef Q_OS_LINUX
    thread_local const bool lowered = [] {
        lowerThisThreadsPriority();
        return true;
    }();
    Q_UNUSED(lowered);
#endif
}

} // namespace sarvinel
