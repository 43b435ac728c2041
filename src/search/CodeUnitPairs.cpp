/*
 * Maps a text to a 1024-bit set of neighbouring-unit pairs; one template serves UTF-16 and
 * Latin-1, so both forms of a text give equal sets.
 */
#include "search/CodeUnitPairs.h"

namespace sarvinel {

namespace {

unsigned unitClass(char16_t unit)
{
    if (unit >= u'a' && unit <= u'z')
        return unsigned(unit - u'a');
    if (unit >= u'0' && unit <= u'9')
        return 26;
    return 27 + unsigned(unit) % 5;
}

template<typename Unit>
CodeUnitPairs pairsOf(const Unit *units, qsizetype length)
{
    CodeUnitPairs pairs;
    // Without a pair the set stays empty, and such a part passes mayHold for every text.
    if (length < 2)
        return pairs;
    unsigned previous = unitClass(units[0]);
    for (qsizetype i = 1; i < length; ++i) {
        const unsigned current = unitClass(units[i]);
        // Classes stay below 32, so pairs never collide: "9z" gives 26 * 32 + 25 = 857, word 13,
        // bit 25.
        const unsigned pair = previous * 32 + current;
        pairs.bits[pair / 64] |= std::uint64_t(1) << (pair % 64);
        previous = current;
    }
    return pairs;
}

} // namespace

CodeUnitPairs CodeUnitPairs::of(QStringView text)
{
    return pairsOf(text.utf16(), text.size());
}

CodeUnitPairs CodeUnitPairs::ofLatin1(QByteArrayView text)
{
    return pairsOf(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

} // namespace sarvinel
