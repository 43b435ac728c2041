/*
 * Accumulates digits left to right, giving up at the first non-digit or overflow.
 */
#include "platform/AsciiDecimal.h"

#include <limits>

namespace sarvinel {

std::optional<qint64> parseASCIIDecimal(QStringView run)
{
    constexpr qint64 maxValue = std::numeric_limits<qint64>::max();
    if (run.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : run) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, as signed overflow is undefined: after 922337203685477580 a 7
        // still fits, an 8 does not.
        if (value > (maxValue - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace sarvinel
