#pragma once

namespace sarvinel {

// Lowers the calling thread's scheduling priority below the main thread's,
// once per thread; the threads it starts afterwards inherit the lower
// priority. A vault load keeps every core busy with its threads: at equal
// priority the main thread shares a core with one of them and waits tens
// of milliseconds for its turn, so the window stops painting. Below it, the
// load still gets every core the main thread leaves idle, which is nearly
// all of them.
void runBelowMainThreadPriority();

} // namespace sarvinel
