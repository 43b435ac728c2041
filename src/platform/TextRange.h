#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <limits>

namespace sarvinel {

// A range of text in UTF-16 code units, the unit of QString indices and of
// the text views' cursors and selections.
struct TextRange {
    // The location of a range that was not found anywhere.
    static constexpr qint64 notFound = std::numeric_limits<qint64>::max();

    qint64 location = 0;
    qint64 length = 0;

    qint64 end() const { return location + length; }

    // Whether the range lies inside a text of `textLength` code units: a
    // found, non-negative location and length, ending at or before the end.
    bool isValidIn(qint64 textLength) const
    {
        return location != notFound && location >= 0 && length >= 0
            && location <= textLength && length <= textLength - location;
    }

    bool operator==(const TextRange &) const = default;
};

inline size_t qHash(const TextRange &range, size_t seed = 0)
{
    return qHashMulti(seed, range.location, range.length);
}

} // namespace sarvinel
