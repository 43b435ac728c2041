#pragma once

namespace sarvinel {

// Sets the C library's heap up for a process whose threads allocate a lot at
// the same moment, as a vault load does. Call once at the start of the
// process, before other threads run.
void tuneHeapForParallelWork();

} // namespace sarvinel
