#pragma once

// The CPU time of the whole process, every thread counted: the work a step
// costs whatever else the machine is busy with.

#include <ctime>

inline double processCPUMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}
