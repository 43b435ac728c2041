#pragma once

class QThreadPool;

namespace sarvinel {

// The threads background work runs on. It is not Qt's global pool on
// purpose: the raster painter hands its fills to the global pool and waits
// for them, so work parked there would stall the window's painting.
QThreadPool *backgroundWorkPool();

} // namespace sarvinel
