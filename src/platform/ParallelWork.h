#pragma once

// Small helpers that spread pure, independent work over a few threads. Each
// piece of work writes only its own output, so results never depend on how
// the threads happen to be scheduled.

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sarvinel {

// Threads worth using for `count` items when each thread should get at
// least `minimumPerThread` of them, on a machine with `cores` cores: at
// least one, and at most one fewer than the cores. The core left over is
// the main thread's: the work runs at its priority, and with a thread on
// every core a busy machine kept the main thread waiting for a core for a
// hundred milliseconds and more while a vault loaded.
inline qsizetype parallelThreadCountOn(qsizetype cores, qsizetype count, qsizetype minimumPerThread)
{
    const qsizetype threadsBesideTheMainThread = std::max<qsizetype>(cores - 1, 1);
    return std::clamp<qsizetype>(count / std::max<qsizetype>(minimumPerThread, 1), 1, threadsBesideTheMainThread);
}

// The same on this machine.
inline qsizetype parallelThreadCount(qsizetype count, qsizetype minimumPerThread)
{
    return parallelThreadCountOn(qsizetype(std::thread::hardware_concurrency()), count, minimumPerThread);
}

namespace detail {

// Runs `run(t)` for t in [0, threadCount), t = 0 on the calling thread, and
// rethrows the first exception any of them threw once all have finished.
template<typename Run>
void runOnThreads(qsizetype threadCount, Run &&run)
{
    if (threadCount <= 1) {
        run(qsizetype(0));
        return;
    }
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto guarded = [&](qsizetype t) {
        try {
            run(t);
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(threadCount - 1));
    for (qsizetype t = 1; t < threadCount; ++t)
        threads.emplace_back(guarded, t);
    guarded(0);
    for (std::thread &thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace detail

// Runs `run(t)` for t in [0, threadCount), each on a thread of its own (t = 0
// on the calling thread), for work that shares its items out by itself.
template<typename Run>
void runOnThreads(qsizetype threadCount, Run &&run)
{
    detail::runOnThreads(threadCount, std::forward<Run>(run));
}

// Runs `work(i)` for every i below `count`, items handed out one at a time
// to the threads, which suits items of very different cost.
template<typename Work>
void forEachIndexInParallel(qsizetype count, qsizetype minimumPerThread, Work &&work)
{
    std::atomic<qsizetype> next{0};
    detail::runOnThreads(parallelThreadCount(count, minimumPerThread), [&](qsizetype) {
        for (qsizetype i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    });
}

// Splits [0, count) into `chunkCount` contiguous ranges, in order, and runs
// `work(chunk, begin, end)` for each on a thread of its own.
template<typename Work>
void forEachChunkInParallel(qsizetype chunkCount, qsizetype count, Work &&work)
{
    detail::runOnThreads(chunkCount, [&](qsizetype chunk) {
        work(chunk, count * chunk / chunkCount, count * (chunk + 1) / chunkCount);
    });
}

// Runs every function at once, each on a thread of its own (the first on
// the calling thread), and returns when all have finished.
template<typename... Functions>
void runConcurrently(Functions &&...functions)
{
    const std::vector<std::function<void()>> tasks{std::function<void()>(functions)...};
    detail::runOnThreads(qsizetype(tasks.size()), [&](qsizetype t) { tasks[std::size_t(t)](); });
}

// Below this many items, work split over threads waits longer for the
// threads to start than it saves.
inline constexpr qsizetype itemsWorthThreads = 4096;

// Runs every function at once as runConcurrently does when `worthThreads`,
// else one after another on the calling thread.
template<typename... Functions>
void runConcurrentlyWhen(bool worthThreads, Functions &&...functions)
{
    if (worthThreads)
        runConcurrently(std::forward<Functions>(functions)...);
    else
        (functions(), ...);
}

} // namespace sarvinel
