#pragma once

#include <functional>
#include <memory>

namespace sarvinel {

// Runs `release` on a thread kept for freeing, in the order handed over.
// Dropping a large value (an index of tens of thousands of cards) means
// hundreds of thousands of small frees: the thread that swaps one value for
// the next need not wait for them.
void releaseInBackground(std::function<void()> release);

// Runs `work` on the release thread, after what was handed over before: for
// work no caller waits for, such as making a lookup table ahead of its use.
inline void prepareOnReleaseThread(std::function<void()> work)
{
    releaseInBackground(std::move(work));
}

// Blocks until every release handed over before the call has run.
void waitForBackgroundReleases();

// The same value, freed on the release thread once the last reference to
// it is dropped, wherever that happens. Only for values that no thread can
// reach once unreferenced and whose destruction touches no thread-bound
// state (plain data and implicitly shared containers).
template<typename T>
std::shared_ptr<const T> releasedInBackground(std::shared_ptr<const T> value)
{
    const T *pointer = value.get();
    if (!pointer)
        return value;
    return std::shared_ptr<const T>(pointer, [owner = std::move(value)](const T *) mutable {
        releaseInBackground([last = std::move(owner)]() mutable { last.reset(); });
    });
}

} // namespace sarvinel
