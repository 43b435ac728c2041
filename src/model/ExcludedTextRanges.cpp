/*
 * Answers overlap questions with one binary search over sorted ranges and a running maximum of
 * their ends, both built once in the constructor.
 */
#include "model/ExcludedTextRanges.h"

#include <algorithm>
#include <limits>

namespace sarvinel {

ExcludedTextRanges::ExcludedTextRanges(QList<TextRange> ranges)
{
    // An empty range inside a question's span would otherwise count as an overlap.
    ranges.removeIf([](const TextRange &range) { return range.length <= 0; });
    std::sort(ranges.begin(), ranges.end(),
              [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    m_greatestEndSoFar.reserve(ranges.size());
    qint64 greatest = std::numeric_limits<qint64>::min();
    for (const TextRange &range : std::as_const(ranges)) {
        greatest = std::max(greatest, range.end());
        m_greatestEndSoFar.append(greatest);
    }
    m_ranges = std::move(ranges);
}

bool ExcludedTextRanges::overlaps(qint64 start, qint64 end) const
{
    if (end <= start)
        return false;
    // Only ranges that start before `end` can overlap; one of them does when
    // it reaches past `start`.
    const auto firstAfter = std::lower_bound(m_ranges.cbegin(), m_ranges.cend(), end,
                                             [](const TextRange &range, qint64 value) { return range.location < value; });
    const qsizetype before = firstAfter - m_ranges.cbegin();
    // The maximum covers long early ranges: with [0, 10) and [2, 3), asking for [5, 6) finds 10 >
    // 5, though the last range ends at 3.
    return before > 0 && m_greatestEndSoFar.at(before - 1) > start;
}

} // namespace sarvinel
