#include "search/SubstringSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sarvinel {

bool containsSubstring(QStringView text, QStringView part)
{
    const qsizetype length = text.size();
    const qsizetype partLength = part.size();
    if (partLength == 0)
        return true;
    if (partLength > length)
        return false;
    if (partLength == 1)
        return text.contains(part.front());

    const char16_t *units = text.utf16();
    const char16_t *partUnits = part.utf16();
    const char16_t firstUnit = partUnits[0];
    const char16_t lastUnit = partUnits[partLength - 1];
    // The units between the first and the last, compared once both match.
    const size_t middleBytes = size_t(partLength - 2) * sizeof(char16_t);
    qsizetype start = 0;

#if defined(__SSE2__)
    // Eight candidate positions at a time: where the first unit of `part`
    // stands at the position and its last unit at the position's end.
    const __m128i first = _mm_set1_epi16(short(firstUnit));
    const __m128i last = _mm_set1_epi16(short(lastUnit));
    for (; start + partLength - 1 + 8 <= length; start += 8) {
        const __m128i atStart = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + start));
        const __m128i atEnd = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + start + partLength - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(atStart, first), _mm_cmpeq_epi16(atEnd, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            const qsizetype position = start + bit / 2;
            if (std::memcmp(units + position + 1, partUnits + 1, middleBytes) == 0)
                return true;
            mask &= ~(3u << bit);
        }
    }
#endif

    for (; start + partLength <= length; ++start) {
        if (units[start] == firstUnit && units[start + partLength - 1] == lastUnit
            && std::memcmp(units + start + 1, partUnits + 1, middleBytes) == 0)
            return true;
    }
    return false;
}

} // namespace sarvinel
