#include "platform/HeapTuning.h"

#include <QtTest>

#include <cstdlib>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

using namespace sarvinel;

// Under AddressSanitizer malloc is the sanitizer's own: no size word sits in
// front of a block (a redzone does) and there are no per-thread heaps to test.
#if defined(__SANITIZE_ADDRESS__)
#define SARVINEL_HEAP_IS_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SARVINEL_HEAP_IS_SANITIZERS 1
#endif
#endif

namespace {

#if defined(__GLIBC__) && !defined(SARVINEL_HEAP_IS_SANITIZERS)
// The C library marks a block that comes from a heap other than the main
// thread's with a bit in the size word just before it (given its address:
// the block's own bytes are never read).
bool isFromTheMainThreadsHeap(std::uintptr_t block)
{
    constexpr std::size_t fromAnotherHeap = 0x4;
    const auto *sizeWord = reinterpret_cast<const std::size_t *>(block - sizeof(std::size_t));
    return (*sizeWord & fromAnotherHeap) == 0;
}
#endif

} // namespace

class HeapTuningTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tuneHeapForParallelWork(); }

    // A worker never shares the main thread's heap, even with more threads
    // allocating at once than there are cores (a load's threads beside the
    // pools' and the lanes'): a busy machine that took the core of a worker
    // holding that heap's lock kept the main thread asleep on it.
    void workersNeverUseTheMainThreadsHeap()
    {
#if !defined(__GLIBC__)
        QSKIP("the heap's layout is the GNU C library's");
#elif defined(SARVINEL_HEAP_IS_SANITIZERS)
        QSKIP("AddressSanitizer replaces the C library's heap");
#else
        void *onMainThread = std::malloc(64);
        QVERIFY(isFromTheMainThreadsHeap(reinterpret_cast<std::uintptr_t>(onMainThread)));

        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        const int threadCount = cores + cores / 2 + 1;
        std::latch allAllocated(threadCount);
        std::atomic<int> onMainThreadsHeap{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&] {
                void *block = std::malloc(64);
                if (isFromTheMainThreadsHeap(reinterpret_cast<std::uintptr_t>(block)))
                    ++onMainThreadsHeap;
                // Every thread holds its heap until all have taken one.
                allAllocated.arrive_and_wait();
                std::free(block);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        std::free(onMainThread);
        QCOMPARE(onMainThreadsHeap.load(), 0);
#endif
    }
};

QTEST_GUILESS_MAIN(HeapTuningTest)
#include "tst_heap_tuning.moc"
