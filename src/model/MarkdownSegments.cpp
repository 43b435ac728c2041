#include "model/MarkdownSegments.h"

#include <algorithm>
#include <atomic>

namespace sarvinel {

namespace {

// Read by every thread that parses bodies; set only by tests.
std::atomic<qsizetype> segmentBytesInForce{defaultMarkdownSegmentBytes};

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Whether the text's parse could depend on text far from where it is read:
// a link reference definition ("[label]: destination", in any container)
// makes links of its label anywhere. A lone carriage return ends a line for
// the Markdown parser, so the lines would need counting its way.
bool mayDependOnDistantText(QByteArrayView text)
{
    if (text.contains(QByteArrayView("]:")))
        return true;
    for (qsizetype at = text.indexOf('\r'); at >= 0; at = text.indexOf('\r', at + 1)) {
        if (at + 1 == text.size() || text.at(at + 1) != '\n')
            return true;
    }
    return false;
}

bool isBlankUTF8Line(QByteArrayView line)
{
    for (const char c : line) {
        if (!isSpaceOrTab(c) && c != '\r')
            return false;
    }
    return true;
}

// Whether a line that starts with `rest` starts at column 1 with a visible
// character. Not a byte order mark, which the parser skips at the start of
// its input but nowhere else.
bool startsAtFirstColumn(QByteArrayView rest)
{
    if (rest.isEmpty())
        return false;
    const char first = rest.front();
    if (isSpaceOrTab(first) || first == '\n' || first == '\r')
        return false;
    return !rest.startsWith(QByteArrayView("\xEF\xBB\xBF"));
}

// The first place at or after `from` where a segment may start: just past
// a blank line, at a line that starts at column 1 with a visible
// character. The text's size when there is none.
qsizetype nextSegmentStart(QByteArrayView text, qsizetype from)
{
    qsizetype lineEnd = text.indexOf('\n', from);
    if (lineEnd < 0)
        return text.size();
    qsizetype lineStart = lineEnd > 0 ? text.lastIndexOf('\n', lineEnd - 1) + 1 : 0;
    while (lineEnd >= 0) {
        const qsizetype next = lineEnd + 1;
        if (isBlankUTF8Line(text.sliced(lineStart, lineEnd - lineStart)) && startsAtFirstColumn(text.sliced(next)))
            return next;
        lineStart = next;
        lineEnd = text.indexOf('\n', next);
    }
    return text.size();
}

} // namespace

qsizetype markdownSegmentBytes()
{
    return segmentBytesInForce.load(std::memory_order_relaxed);
}

int walkMarkdownInSegments(QByteArrayView utf8, const std::function<void(const MarkdownTree::Node &)> &visit)
{
    const qsizetype segmentBytes = std::max<qsizetype>(markdownSegmentBytes(), 1);
    if (utf8.size() <= segmentBytes || mayDependOnDistantText(utf8)) {
        MarkdownTree::parse(utf8).walk(visit);
        return 1;
    }
    int segments = 0;
    int lineOffset = 0;
    qsizetype start = 0;
    qsizetype from = segmentBytes;
    while (start < utf8.size()) {
        const qsizetype end = from >= utf8.size() ? utf8.size() : nextSegmentStart(utf8, from);
        const QByteArrayView segment = utf8.sliced(start, end - start);
        const MarkdownTree tree = MarkdownTree::parse(segment, lineOffset);
        if (end < utf8.size() && tree.lastBlockMayContinue()) {
            // Parsed again, twice as long: the parses of a long fence stay
            // within twice its length.
            from = std::max(start + 2 * segment.size(), end + 1);
            continue;
        }
        tree.walk(visit);
        ++segments;
        lineOffset += int(segment.count('\n'));
        start = end;
        from = start + segmentBytes;
    }
    return segments;
}

ScopedMarkdownSegmentBytes::ScopedMarkdownSegmentBytes(qsizetype bytes)
    : m_previous(segmentBytesInForce.exchange(bytes))
{
}

ScopedMarkdownSegmentBytes::~ScopedMarkdownSegmentBytes()
{
    segmentBytesInForce.store(m_previous);
}

} // namespace sarvinel
