/*
 * Searches for a run of code units or bytes inside a longer one. Both overloads share one
 * template, which uses SSE2 vectors where the platform has them and finishes, or does the whole
 * search, one start at a time.
 */
#include "search/SubstringSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sarvinel {

namespace {

// Whether `text` holds `part`: the units where the first and the last unit
// of `part` stand are compared a vector at a time, the units between only
// where both match.
template<typename Unit>
bool containsUnits(const Unit *units, qsizetype length, const Unit *partUnits, qsizetype partLength)
{
    // An empty part is found in every text; this must come before its first and last units are
    // read.
    if (partLength == 0)
        return true;
    if (partLength > length)
        return false;
    const Unit firstUnit = partUnits[0];
    const Unit lastUnit = partUnits[partLength - 1];
    // The units between the first and the last, compared once both match.
    const size_t middleBytes = size_t(partLength - 2 > 0 ? partLength - 2 : 0) * sizeof(Unit);
    qsizetype start = 0;

#if defined(__SSE2__)
    constexpr qsizetype perVector = qsizetype(16 / sizeof(Unit));
    const __m128i first = sizeof(Unit) == 1 ? _mm_set1_epi8(char(firstUnit)) : _mm_set1_epi16(short(firstUnit));
    const __m128i last = sizeof(Unit) == 1 ? _mm_set1_epi8(char(lastUnit)) : _mm_set1_epi16(short(lastUnit));
    // The second load reaches furthest, so it sets the bound. For bytes, with a length of 40 and a
    // part of 5, the vector steps start at 0 and 16, and the loop below tries 32 to 35.
    for (; start + partLength - 1 + perVector <= length; start += perVector) {
        const __m128i atStart = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + start));
        const __m128i atEnd = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + start + partLength - 1));
        const __m128i both = sizeof(Unit) == 1
            ? _mm_and_si128(_mm_cmpeq_epi8(atStart, first), _mm_cmpeq_epi8(atEnd, last))
            : _mm_and_si128(_mm_cmpeq_epi16(atStart, first), _mm_cmpeq_epi16(atEnd, last));
        // The mask has one bit per byte, so a 16-bit unit sets two: bit 6 means unit 3, and both
        // bits are cleared when the middle differs.
        unsigned mask = unsigned(_mm_movemask_epi8(both));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            const qsizetype position = start + bit / qsizetype(sizeof(Unit));
            // Parts of one or two units have no middle; for two, comparing zero bytes counts as a
            // match.
            if (partLength == 1 || std::memcmp(units + position + 1, partUnits + 1, middleBytes) == 0)
                return true;
            mask &= ~(sizeof(Unit) == 1 ? 1u << bit : 3u << bit);
        }
    }
#endif

    // Takes the starts too close to the end for a full vector.
    for (; start + partLength <= length; ++start) {
        if (units[start] == firstUnit && units[start + partLength - 1] == lastUnit
            && (partLength == 1 || std::memcmp(units + start + 1, partUnits + 1, middleBytes) == 0))
            return true;
    }
    return false;
}

} // namespace

bool containsSubstring(QStringView text, QStringView part)
{
    // A single unit has no separate last unit to compare, so Qt's own character search takes it.
    if (part.size() == 1)
        return text.contains(part.front());
    return containsUnits(text.utf16(), text.size(), part.utf16(), part.size());
}

bool containsSubstring(QByteArrayView text, QByteArrayView part)
{
    // Bytes are compared as they stand, so both views must hold the same encoding.
    return containsUnits(reinterpret_cast<const unsigned char *>(text.data()), text.size(),
        reinterpret_cast<const unsigned char *>(part.data()), part.size());
}

} // namespace sarvinel
