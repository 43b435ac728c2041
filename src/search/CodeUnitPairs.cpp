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

} // namespace

CodeUnitPairs CodeUnitPairs::of(QStringView text)
{
    CodeUnitPairs pairs;
    const char16_t *units = text.utf16();
    const qsizetype length = text.size();
    if (length < 2)
        return pairs;
    unsigned previous = unitClass(units[0]);
    for (qsizetype i = 1; i < length; ++i) {
        const unsigned current = unitClass(units[i]);
        const unsigned pair = previous * 32 + current;
        pairs.bits[pair / 64] |= std::uint64_t(1) << (pair % 64);
        previous = current;
    }
    return pairs;
}

} // namespace sarvinel
