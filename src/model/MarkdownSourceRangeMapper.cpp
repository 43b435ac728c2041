#include "model/MarkdownSourceRangeMapper.h"

#include "platform/CodePoints.h"

#include <unicode/uchar.h>

#include <cstring>

namespace sarvinel {

MarkdownSourceRangeMapper::MarkdownSourceRangeMapper(const QString &source) : m_source(source)
{
    // One pass encodes the text and records, for every UTF-8 offset, where
    // it lies in UTF-16; a lone surrogate becomes U+FFFD. Written through raw
    // pointers into buffers of the largest possible size: this runs for
    // every card of a vault.
    const qsizetype units = source.size();
    m_utf8.resize(units * 3);
    // Left uninitialised: every entry up to the end is written below.
    m_utf16AtUTF8.reset(new qint32[units * 3 + 1]);
    char *bytes = m_utf8.data();
    qint32 *table = m_utf16AtUTF8.get();
    const auto *text = reinterpret_cast<const char16_t *>(source.utf16());
    qsizetype length = 0;
    qsizetype index = 0;
    while (index < units) {
        while (index < units && text[index] < 0x80) {
            table[length] = qint32(index);
            bytes[length++] = char(text[index++]);
        }
        if (index == units)
            break;
        const qint32 at = qint32(index);
        char32_t c = text[index++];
        if (QChar::isHighSurrogate(c) && index < units && QChar::isLowSurrogate(text[index])) {
            c = QChar::surrogateToUcs4(char16_t(c), text[index++]);
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
            m_hasLoneSurrogate = true;
        }
        table[length] = at;
        if (c < 0x800) {
            bytes[length++] = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            bytes[length++] = char(0xE0 | (c >> 12));
            table[length] = -1;
            bytes[length++] = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            bytes[length++] = char(0xF0 | (c >> 18));
            table[length] = -1;
            bytes[length++] = char(0x80 | ((c >> 12) & 0x3F));
            table[length] = -1;
            bytes[length++] = char(0x80 | ((c >> 6) & 0x3F));
        }
        table[length] = -1;
        bytes[length++] = char(0x80 | (c & 0x3F));
    }
    table[length] = qint32(units);
    m_utf8.truncate(length);

    m_lineStarts.append(0);
    const char *begin = m_utf8.constData();
    const char *end = begin + length;
    for (const char *p = begin; (p = static_cast<const char *>(std::memchr(p, '\n', end - p))); )
        m_lineStarts.append(++p - begin);
}

std::optional<qsizetype> MarkdownSourceRangeMapper::offset(const MarkdownSourcePosition &position) const
{
    if (position.line < 1 || position.line > m_lineStarts.size() || position.column < 1)
        return std::nullopt;
    const qsizetype utf8Offset = m_lineStarts.at(position.line - 1) + position.column - 1;
    if (utf8Offset < 0 || utf8Offset > m_utf8.size())
        return std::nullopt;
    const qint32 index = m_utf16AtUTF8[utf8Offset];
    if (index < 0 || !isCharacterBoundary(index))
        return std::nullopt;
    return index;
}

std::optional<TextRange> MarkdownSourceRangeMapper::map(const MarkdownSourceRange &range) const
{
    const std::optional<qsizetype> start = offset(range.start);
    if (!start)
        return std::nullopt;
    const std::optional<qsizetype> end = offset(range.end);
    if (!end || *end < *start)
        return std::nullopt;
    return TextRange{*start, *end - *start};
}

bool MarkdownSourceRangeMapper::isCharacterBoundary(qsizetype index) const
{
    if (index <= 0 || index >= m_source.size())
        return true;
    // Below U+0300 nothing extends or joins a character, so two such
    // neighbours are always apart, except a carriage return and the line
    // feed after it.
    const char16_t unitBefore = m_source.at(index - 1).unicode();
    const char16_t unitAt = m_source.at(index).unicode();
    if (unitBefore < 0x300 && unitAt < 0x300)
        return !(unitBefore == u'\r' && unitAt == u'\n');

    qsizetype beforeIndex = index - 1;
    if (beforeIndex > 0 && m_source.at(beforeIndex).isLowSurrogate()
        && m_source.at(beforeIndex - 1).isHighSurrogate())
        --beforeIndex;
    qsizetype atIndex = index;
    const char32_t before = nextCodePoint(m_source, beforeIndex);
    const char32_t at = nextCodePoint(m_source, atIndex);

    // Most places are settled by the break properties of the two neighbours
    // alone; the rules that look further (Hangul syllables, flag pairs,
    // emoji joined by ZWJ) are left to the full boundary finder.
    const auto breakOf = [](char32_t c) {
        return UGraphemeClusterBreak(u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK));
    };
    const UGraphemeClusterBreak b = breakOf(before);
    const UGraphemeClusterBreak a = breakOf(at);
    const auto isControl = [](UGraphemeClusterBreak p) {
        return p == U_GCB_CR || p == U_GCB_LF || p == U_GCB_CONTROL;
    };
    if (isControl(b))
        return !(b == U_GCB_CR && a == U_GCB_LF);
    if (isControl(a))
        return true;
    if (a == U_GCB_EXTEND || a == U_GCB_ZWJ || a == U_GCB_SPACING_MARK || b == U_GCB_PREPEND)
        return false;
    const auto needsContext = [](UGraphemeClusterBreak p) {
        return p == U_GCB_L || p == U_GCB_V || p == U_GCB_T || p == U_GCB_LV || p == U_GCB_LVT
            || p == U_GCB_REGIONAL_INDICATOR;
    };
    if (!needsContext(a) && !needsContext(b) && b != U_GCB_ZWJ)
        return true;

    if (!m_graphemes)
        m_graphemes.emplace(QTextBoundaryFinder::Grapheme, m_source);
    m_graphemes->setPosition(index);
    return m_graphemes->isAtBoundary();
}

} // namespace sarvinel
