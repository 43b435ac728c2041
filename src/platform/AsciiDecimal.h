#pragma once

#include <QStringView>

#include <optional>

namespace sarvinel {

// A run of ASCII digits as a 64-bit number; absent for an empty run, any
// other character (no sign, no blanks) and a value beyond 64 bits.
std::optional<qint64> parseASCIIDecimal(QStringView run);

} // namespace sarvinel
