#pragma once

#include <QtGlobal>

namespace sarvinel {

// The processor time the calling thread has used, in nanoseconds. Work
// sized by it takes the same share of a turn on a busy machine as on a
// quiet one: the time the thread waits for a core does not count.
qint64 threadProcessorNanoseconds();

} // namespace sarvinel
