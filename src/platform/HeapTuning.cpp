#include "platform/HeapTuning.h"

// Any C library header defines __GLIBC__ with the C library it comes from.
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <thread>

namespace sarvinel {

void tuneHeapForParallelWork()
{
#ifdef __GLIBC__
    // By default a thread's heap is made writable a few pages at a time, and
    // each growth is a system call that holds the process's memory map for
    // writing, which stalls the page faults of every other thread. A load's
    // threads grow their heaps thousands of times: this cost a 30,000-card
    // load a fifth of its time. With a pad as large as a thread's heap, a new
    // heap is made writable whole. The pad is address space: a page costs
    // memory only once touched. Memory freed at the top of a heap then stays
    // with the process for its next allocations instead of going back to the
    // system.
    constexpr int topPadBytes = 64 << 20;
    mallopt(M_TOP_PAD, topPadBytes);
    // A thread that finds every heap busy makes a new one, up to eight per
    // core, and the load and the index build start new threads for each of
    // their steps. Each heap keeps what its threads freed for their own next
    // allocations, so a 30,000-card vault ended its load holding 16 MB more
    // at eight per core than at one. The cap must still stay above the
    // threads that allocate at one time (a load's, the pools', the lanes',
    // Qt's): at the cap a thread shares a heap another thread uses, the main
    // thread's among them, and a busy machine that took the core of a worker
    // holding the main thread's heap kept the main thread asleep on it. Two
    // per core leave room for a load's threads beside everyone else's.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    mallopt(M_ARENA_MAX, 2 * cores);
#endif
}

void returnFreedHeapToSystem()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace sarvinel
