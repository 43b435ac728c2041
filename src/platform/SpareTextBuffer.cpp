#include "platform/SpareTextBuffer.h"

#include <optional>

namespace sarvinel {

namespace {

// Room left at the end of a new buffer, so that typing does not outgrow it
// at once.
constexpr qsizetype growthRoom = 4096;

// Whether `spare` is nobody else's and can take a text of `length` units
// without holding far more than it (after a long cut, say).
bool fits(const QString &spare, qsizetype length)
{
    return spare.isDetached() && spare.capacity() >= length && spare.capacity() <= 2 * length + growthRoom;
}

} // namespace

void SpareTextBuffer::prepare(qsizetype length)
{
    if (length < m_shortestSparedLength || length > m_longestSparedLength)
        return;
    for (QString &spare : m_spares) {
        // A spare ready for this length is left, and so is one another
        // holder still reads.
        const bool heldElsewhere = spare.capacity() > 0 && !spare.isDetached();
        if (heldElsewhere || fits(spare, length))
            continue;
        spare = QString();
        spare.reserve(length + growthRoom);
        // Written, not only reserved: a page costs its fault when it is first
        // written, which is the cost the edits are spared.
        spare.fill(QChar(), length + growthRoom);
        spare.truncate(0);
    }
}

void SpareTextBuffer::replace(QString &text, qsizetype position, qsizetype removed, QStringView piece)
{
    m_reusedSpare = false;
    const qsizetype length = text.size() - removed + piece.size();
    if (length < m_shortestSparedLength || length > m_longestSparedLength) {
        release();
        text.replace(position, removed, piece.data(), piece.size());
        return;
    }
    if (text.isDetached()) {
        text.replace(position, removed, piece.data(), piece.size());
        return;
    }
    // A spare nobody else holds, else the one that took its text longest
    // ago, given up for a new buffer.
    std::optional<std::size_t> free;
    std::size_t oldest = 0;
    for (std::size_t i = 0; i < spareCount; ++i) {
        if (!free && fits(m_spares[i], length))
            free = i;
        if (m_lastTaken[i] < m_lastTaken[oldest])
            oldest = i;
    }
    const std::size_t used = free.value_or(oldest);
    QString &spare = m_spares[used];
    m_reusedSpare = free.has_value();
    if (!m_reusedSpare) {
        spare = QString();
        spare.reserve(length + growthRoom);
    }
    // Shrinking a buffer nobody else holds keeps its capacity.
    spare.truncate(0);
    const QStringView before(text);
    spare.append(before.first(position));
    spare.append(piece);
    spare.append(before.sliced(position + removed));
    // The text before this edit is the newest spare, unless it is too large
    // to be reused for the text as it is now.
    text.swap(spare);
    m_lastTaken[used] = ++m_edits;
    if (spare.size() > 2 * length + growthRoom)
        spare = QString();
}

} // namespace sarvinel
