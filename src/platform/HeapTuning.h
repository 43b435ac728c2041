#pragma once

namespace sarvinel {

// Sets the C library's heap up for a process whose threads allocate a lot at
// the same moment, as a vault load does. Call once at the start of the
// process, before other threads run.
void tuneHeapForParallelWork();

// Hands the heap's free pages back to the system. The heaps of the threads
// that built a large value keep its pages after it is freed, for their next
// allocations: after a one-off build that is nearly the whole value's size
// held for nothing. Takes each heap's lock in turn, so it runs off the main
// thread.
void returnFreedHeapToSystem();

} // namespace sarvinel
