#pragma once

#include "platform/TextRange.h"

#include <QList>

namespace sarvinel {

// Ranges of a text that matches must not overlap (code spans, links),
// asked for every match of a body: the ranges are sorted once so that a
// question takes logarithmic time, not one look at every range.
class ExcludedTextRanges {
public:
    explicit ExcludedTextRanges(QList<TextRange> ranges);

    // Whether [start, end) shares a character with one of the ranges;
    // ranges that merely touch do not overlap, nor do empty ones.
    bool overlaps(qint64 start, qint64 end) const;

private:
    // Non-empty ranges by location, and for each the greatest end among it
    // and the ranges before it.
    QList<TextRange> m_ranges;
    QList<qint64> m_greatestEndSoFar;
};

} // namespace sarvinel
