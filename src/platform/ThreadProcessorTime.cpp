/*
 * Reads the calling thread's processor clock and joins its seconds and nanoseconds into one count.
 */
#include "platform/ThreadProcessorTime.h"

#include <time.h>

namespace sarvinel {

qint64 threadProcessorNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace sarvinel
