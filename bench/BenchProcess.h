#pragma once

// Benchmarks run in a process set up as the application's is at its start,
// so that what they measure is what the application does.

#include "platform/HeapTuning.h"

namespace sarvinel::bench::detail {

inline const bool processSetUp = [] {
    tuneHeapForParallelWork();
    return true;
}();

} // namespace sarvinel::bench::detail
