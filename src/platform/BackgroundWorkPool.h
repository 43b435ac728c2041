#pragma once

class QThreadPool;

namespace sarvinel {

// The threads background work runs on. It is not Qt's global pool on
// purpose: the raster painter hands its fills to the global pool and waits
// for them, so work parked there would stall the window's painting.
QThreadPool *backgroundWorkPool();

// Blocks until the work started on the pool has run. The program calls it
// before it returns from main: work still running then (a vault that loads,
// an export that writes) uses statics that die at exit.
void waitForBackgroundWork();

} // namespace sarvinel
