#include "platform/SpareTextBuffer.h"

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
    const std::size_t used = fits(m_spares[1 - m_older], length) ? 1 - m_older : m_older;
    QString &spare = m_spares[used];
    m_reusedSpare = fits(spare, length);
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
    m_older = 1 - used;
    if (spare.size() > 2 * length + growthRoom)
        spare = QString();
}

} // namespace sarvinel
