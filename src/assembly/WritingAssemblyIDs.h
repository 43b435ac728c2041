#pragma once

#include <QString>

namespace sarvinel {

// A new random UUID in upper-case 8-4-4-4-12 form: the id of a new board or
// canvas item.
QString newWritingAssemblyID();

} // namespace sarvinel
