#include "model/LineViews.h"

#include "platform/TextTrimming.h"

#include <algorithm>

namespace sarvinel {

namespace {

// isLineEnd for one UTF-16 unit, inline: it runs for every character of
// every card file.
inline bool isLineEndUnit(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 0x0D)
        return u >= 0x0A;
    return u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QStringView LineCursor::next()
{
    const qsizetype start = m_position;
    for (qsizetype i = start; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (isLineEndUnit(c)) {
            m_position = i + 1;
            if (c == u'\r' && m_position < m_text.size() && m_text.at(m_position) == u'\n')
                ++m_position;
            return m_text.mid(start, i - start);
        }
    }
    m_position = m_text.size();
    m_done = true;
    return m_text.mid(start);
}

std::optional<QStringView> joinedLinesAndTrimmedView(QStringView text)
{
    // Trimming first gives the same text: every line end, a CR LF pair as
    // well, is in the trimmed set and becomes one line feed.
    const QStringView trimmed = trimBlanksAndLineEndsView(text);
    const auto isOtherLineEnd = [](QChar c) { return c != u'\n' && isLineEndUnit(c); };
    if (std::none_of(trimmed.cbegin(), trimmed.cend(), isOtherLineEnd))
        return trimmed;
    return std::nullopt;
}

QString joinLinesAndTrim(QStringView text)
{
    if (const std::optional<QStringView> unchanged = joinedLinesAndTrimmedView(text))
        return unchanged->toString();
    const QStringView trimmed = trimBlanksAndLineEndsView(text);
    QString joined;
    joined.reserve(trimmed.size());
    bool first = true;
    for (LineCursor lines(trimmed); lines.hasNext(); first = false) {
        if (!first)
            joined.append(u'\n');
        joined.append(lines.next());
    }
    return joined;
}

QString joinLinesAndTrim(QString &&text, qsizetype from, std::optional<TextRange> *keptRange)
{
    const QStringView whole(text);
    const std::optional<QStringView> unchanged = joinedLinesAndTrimmedView(whole.mid(from));
    if (!unchanged)
        return joinLinesAndTrim(whole.mid(from));
    const TextRange kept{unchanged->data() - whole.data(), unchanged->size()};
    text.truncate(kept.end());
    text.remove(0, kept.location);
    if (keptRange)
        *keptRange = kept;
    return std::move(text);
}

} // namespace sarvinel
