#pragma once

class QThreadPool;

namespace sarvinel {

class SerialLane;

// The threads background work runs on. It is not Qt's global pool on
// purpose: the raster painter hands its fills to the global pool and waits
// for them, so work parked there would stall the window's painting.
QThreadPool *backgroundWorkPool();

// The lane for parses of a text of megabytes (a long card body parsed for
// its highlighting or its image previews): they run one at a time, each
// building and freeing tens of megabytes. Run side by side, on threads of
// the pool, their lists stood in memory together, and each thread's heap
// kept what its parse freed; on one lane the next parse builds where the
// last one freed.
SerialLane &largeTextParseLane();

// Blocks until the work started on the pool and the parse lane has run. The
// program calls it before it returns from main: work still running then (a
// vault that loads, an export that writes) uses statics that die at exit.
void waitForBackgroundWork();

} // namespace sarvinel
