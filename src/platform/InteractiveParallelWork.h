#pragma once

#include <QtGlobal>

#include <functional>

namespace sarvinel {

// Runs `work(block)` for every block below `blockCount`, on the calling
// thread and the interactive workers, and returns once all have run;
// `work` must not throw. For short, pure work
// that the user waits for (ranking the Main Box's results on its search
// lane); the main thread, which must not wait on a pool, calls it only with
// a single block, which runs at once on the caller. The workers are kept and run nothing else, so the caller waits only for blocks
// already under way, never behind other work; they are not Qt's global pool,
// which the painter waits on, nor the background work pool, which a vault
// load keeps busy.
void forEachBlockOnInteractiveWorkers(qsizetype blockCount, const std::function<void(qsizetype block)> &work);

} // namespace sarvinel
