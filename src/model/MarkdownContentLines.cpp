#include "model/MarkdownContentLines.h"

#include <algorithm>

namespace sarvinel {

namespace {

QByteArrayView withoutTrailingBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

bool isEscapedPipeAt(QByteArrayView line, qsizetype at)
{
    return at >= 0 && at + 1 < line.size() && line.at(at) == '\\' && line.at(at + 1) == '|';
}

} // namespace

void MarkdownContentLines::read(QByteArrayView content, int firstLine, std::optional<int> firstColumn, bool unescapedPipes,
                                const std::function<QByteArrayView(int)> &sourceLine)
{
    m_content = content;
    m_firstLine = firstLine;
    m_unescapedPipes = unescapedPipes;
    m_lines.clear();
    m_countedLines.assign(1, 0);
    qsizetype start = 0;
    do {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        const QByteArrayView copy = content.sliced(start, end - start);
        Line line{start, copy.size(), sourceLine(firstLine + int(m_lines.size())), firstColumn.value_or(1) - 1};
        if (!m_lines.empty() || !firstColumn) {
            // A line of the copy is the end of its line in the text, but for
            // the blanks the last one loses: the two line up from the right.
            const QByteArrayView copied = withoutTrailingBlanks(copy);
            const QByteArrayView source = withoutTrailingBlanks(line.source);
            qsizetype at = source.size();
            if (unescapedPipes) {
                qsizetype left = copied.size();
                for (; left > 0 && at > 0; --left)
                    at -= isEscapedPipeAt(source, at - 2) ? 2 : 1;
                // A copy's line may start before its line of the text: a
                // tab it holds as blanks.
                at -= left;
            } else {
                at -= copied.size();
            }
            line.sourceStart = at;
        }
        m_lines.push_back(line);
        start = end + 1;
    } while (start < content.size());
}

qsizetype MarkdownContentLines::takeBreak(qsizetype from, bool isHardBreak)
{
    const qsizetype lineEnd = m_content.indexOf('\n', std::max<qsizetype>(from, 0));
    if (lineEnd < 0)
        return m_content.size();
    // The library counts every line break but one written as a backslash.
    if (!(isHardBreak && lineEnd > 0 && m_content.at(lineEnd - 1) == '\\')) {
        const auto next = std::upper_bound(m_lines.cbegin(), m_lines.cend(), lineEnd,
                                           [](qsizetype offset, const Line &line) { return offset < line.start; });
        m_countedLines.push_back(int(next - m_lines.cbegin()));
    }
    return lineEnd + 1;
}

std::optional<qsizetype> MarkdownContentLines::offset(int line, qsizetype column) const
{
    if (line < 0 || size_t(line) >= m_countedLines.size() || column < 0)
        return std::nullopt;
    const qsizetype offset = m_lines[size_t(m_countedLines[size_t(line)])].start + column;
    if (offset > m_content.size())
        return std::nullopt;
    return offset;
}

qsizetype MarkdownContentLines::sourceColumn(const Line &line, qsizetype offset, bool after) const
{
    if (!m_unescapedPipes)
        return line.sourceStart + offset + (after ? 1 : 0);
    // Every "\|" of the text is one byte of the copy: a node starts at the
    // backslash and ends past the bar.
    qsizetype at = line.sourceStart;
    for (qsizetype skipped = 0; skipped < offset; ++skipped)
        at += isEscapedPipeAt(line.source, at) ? 2 : 1;
    if (after)
        at += isEscapedPipeAt(line.source, at) ? 2 : 1;
    return at;
}

std::optional<MarkdownSourcePosition> MarkdownContentLines::place(qsizetype offset, bool after) const
{
    if (offset < 0 || offset > m_content.size())
        return std::nullopt;
    // The last line that starts at or before the offset.
    const auto next = std::upper_bound(m_lines.cbegin(), m_lines.cend(), offset,
                                       [](qsizetype at, const Line &line) { return at < line.start; });
    const Line &line = *std::prev(next);
    // The copy ends a line with a line feed alone where the text may have a
    // carriage return too: a place at the line's end is where the text's
    // line end starts.
    const qsizetype column = std::min(sourceColumn(line, offset - line.start, after), line.source.size());
    if (column < 0)
        return std::nullopt;
    return MarkdownSourcePosition{m_firstLine + int(next - m_lines.cbegin()) - 1, int(column) + 1};
}

} // namespace sarvinel
