#pragma once

namespace sarvinel {

// Lowers the calling thread's scheduling priority below the main thread's,
// once per thread; the threads it starts afterwards inherit the lower
// priority. Only for work nobody waits on and that seldom takes the heap's
// locks (the pin saves' lane): a lowered thread that a busy machine
// preempts while it holds one keeps the main thread asleep until it runs
// again, so loads, refreshes, checks and frees stay at the main thread's
// priority.
void runBelowMainThreadPriority();

} // namespace sarvinel
