/*
 * Turns a line and UTF-8 byte column into a UTF-16 offset in two steps: the line starts give a
 * byte offset, and the runs of non-ASCII characters convert that offset to UTF-16 units. A place
 * that would split a user-perceived character is then refused. Line starts, runs and the boundary
 * finder are caches that const methods fill without a lock, so threads must not share one mapper
 * unguarded. The runs must stay in text order and cover every byte up to the scanned mark, since
 * lookups search them by halving.
 */
#include "model/MarkdownSourceRangeMapper.h"

#include "platform/CodePoints.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>

namespace sarvinel {

// Scans nothing yet: the scanned counts stay 0 and offset() extends the runs when asked. The lone
// surrogate flag stays false, as strictly valid UTF-8 cannot encode a surrogate.
MarkdownSourceRangeMapper::MarkdownSourceRangeMapper(const QString &source, QByteArrayView utf8)
    : m_source(source)
    , m_utf8(utf8)
{
}

MarkdownSourceRangeMapper::MarkdownSourceRangeMapper(const QString &source) : m_source(source)
{
    const qsizetype units = source.size();
    const auto *text = reinterpret_cast<const char16_t *>(source.utf16());
    const auto isPairAt = [&](qsizetype index) {
        return QChar::isHighSurrogate(text[index]) && index + 1 < units && QChar::isLowSurrogate(text[index + 1]);
    };
    // The exact UTF-8 length first, so that the buffer holds no slack.
    qsizetype utf8Length = 0;
    // Must sort characters into the same lengths as the encoding pass below, which writes without
    // bounds checks. For "a", "é", "€" and one surrogate pair it counts 1 + 2 + 3 + 4 = 10 bytes.
    for (qsizetype index = 0; index < units; ++index) {
        const char16_t c = text[index];
        if (c < 0x80) {
            ++utf8Length;
        } else if (c < 0x800) {
            utf8Length += 2;
        } else if (isPairAt(index)) {
            utf8Length += 4;
            ++index;
        } else {
            // Covers a lone surrogate too, because its replacement U+FFFD also takes three bytes.
            utf8Length += 3;
        }
    }

    // One pass encodes the text (a lone surrogate becomes U+FFFD) and
    // records the runs of wide characters. Written through a raw pointer:
    // this runs for every card of a vault.
    m_encoded.resize(utf8Length);
    char *bytes = m_encoded.data();
    qsizetype length = 0;
    qsizetype index = 0;
    while (index < units) {
        while (index < units && text[index] < 0x80)
            bytes[length++] = char(text[index++]);
        if (index == units)
            break;
        const qsizetype at = index;
        char32_t c = text[index];
        qint8 characterUnits = 1;
        if (isPairAt(index)) {
            c = QChar::surrogateToUcs4(char16_t(c), text[index + 1]);
            characterUnits = 2;
        } else if (QChar::isSurrogate(c)) {
            // The replacement still stands for one UTF-16 unit, so the offsets after it keep
            // matching the source.
            c = 0xFFFD;
            m_hasLoneSurrogate = true;
        }
        index += characterUnits;
        const qsizetype start = length;
        // The loop above has consumed the ASCII, so c is at least 0x80 here. "é" (U+00E9) becomes
        // 0xC3 here and 0xA9 in the shared last step.
        if (c < 0x800) {
            bytes[length++] = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            bytes[length++] = char(0xE0 | (c >> 12));
            bytes[length++] = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            bytes[length++] = char(0xF0 | (c >> 18));
            bytes[length++] = char(0x80 | ((c >> 12) & 0x3F));
            bytes[length++] = char(0x80 | ((c >> 6) & 0x3F));
        }
        bytes[length++] = char(0x80 | (c & 0x3F));
        addWideCharacter(start, at, qint8(length - start), characterUnits);
    }
    // A view into m_encoded's own buffer: changing or resizing m_encoded after this would leave it
    // dangling.
    m_utf8 = m_encoded;
    m_scannedBytes = length;
    m_scannedUnits = units;
}

void MarkdownSourceRangeMapper::addWideCharacter(qsizetype utf8Start, qsizetype utf16Start, qint8 bytes,
                                                 qint8 units) const
{
    if (!m_wideRuns.empty()) {
        WideRun &last = m_wideRuns.back();
        // Extends the last run only when the new character has the same lengths and starts right
        // at the run's end. "ééaé" gives two runs, one of two characters at byte 0 and one at byte
        // 5, unit 3.
        if (last.bytes == bytes && last.units == units && last.utf8Start + last.count * last.bytes == utf8Start) {
            ++last.count;
            return;
        }
    }
    m_wideRuns.push_back({utf8Start, utf16Start, 1, bytes, units});
}

void MarkdownSourceRangeMapper::scanWideRunsTo(qsizetype utf8Offset) const
{
    // The UTF-8 is valid, so a lead byte tells the character's length.
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_utf8.data());
    const qsizetype size = m_utf8.size();
    qsizetype at = m_scannedBytes;
    qsizetype units = m_scannedUnits;
    // The character starting at utf8Offset is read as well, so the scan stops past it, on a
    // character start from which the next call can resume.
    while (at < size && at <= utf8Offset) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            ++units;
            continue;
        }
        const qint8 characterBytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // Four-byte characters lie above U+FFFF and take a surrogate pair.
        const qint8 characterUnits = characterBytes == 4 ? 2 : 1;
        addWideCharacter(at, units, characterBytes, characterUnits);
        at += characterBytes;
        units += characterUnits;
    }
    m_scannedBytes = at;
    m_scannedUnits = units;
}

const QList<qsizetype> &MarkdownSourceRangeMapper::lineStartUTF8Offsets() const
{
    if (!m_lineStarts) {
        QList<qsizetype> starts{0};
        const char *begin = m_utf8.data();
        const char *end = begin + m_utf8.size();
        // The test of p covers both a null view and a memchr that finds nothing. "a\nb\n" gives 0,
        // 2 and 4: a final line feed opens an empty last line at the text's size.
        for (const char *p = begin; p && p < end && (p = static_cast<const char *>(std::memchr(p, '\n', end - p)));)
            starts.append(++p - begin);
        m_lineStarts = std::move(starts);
    }
    return *m_lineStarts;
}

std::optional<qsizetype> MarkdownSourceRangeMapper::offset(const MarkdownSourcePosition &position) const
{
    const QList<qsizetype> &lineStarts = lineStartUTF8Offsets();
    if (position.line < 1 || position.line > lineStarts.size() || position.column < 1)
        return std::nullopt;
    const qsizetype utf8Offset = lineStarts.at(position.line - 1) + position.column - 1;
    // The size itself is allowed, since a range's exclusive end may lie just past the last byte.
    if (utf8Offset < 0 || utf8Offset > m_utf8.size())
        return std::nullopt;
    if (utf8Offset >= m_scannedBytes)
        scanWideRunsTo(utf8Offset);
    // The last run starting at or before the offset; before the first run
    // the text is ASCII.
    const auto after = std::upper_bound(m_wideRuns.cbegin(), m_wideRuns.cend(), utf8Offset,
        [](qsizetype offset, const WideRun &run) { return offset < run.utf8Start; });
    qsizetype index = utf8Offset;
    if (after != m_wideRuns.cbegin()) {
        const WideRun &run = *std::prev(after);
        const qsizetype intoRun = utf8Offset - run.utf8Start;
        const qsizetype runBytes = run.count * run.bytes;
        if (intoRun < runBytes) {
            // Inside a character's bytes there is no place.
            if (intoRun % run.bytes != 0)
                return std::nullopt;
            // With a run of two-byte characters at byte 3, unit 3, byte 5 is one character in and
            // gives unit 4, while byte 4 is refused above.
            index = run.utf16Start + intoRun / run.bytes * run.units;
        } else {
            // Past the run only ASCII follows up to the offset: for "ééab", byte 5 gives 0 + 2 +
            // (5 - 4) = 3.
            index = run.utf16Start + run.count * run.units + (intoRun - runBytes);
        }
    }
    if (!isCharacterBoundary(index))
        return std::nullopt;
    return index;
}

std::optional<TextRange> MarkdownSourceRangeMapper::map(const MarkdownSourceRange &range) const
{
    const std::optional<qsizetype> start = offset(range.start);
    if (!start)
        return std::nullopt;
    const std::optional<qsizetype> end = offset(range.end);
    // Equal ends pass and give an empty range.
    if (!end || *end < *start)
        return std::nullopt;
    return TextRange{*start, *end - *start};
}

// Tries the cheapest tests first and builds the finder only when they cannot decide. The index
// must not fall inside a surrogate pair, which offset() ensures by refusing places within a
// character's bytes.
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

    // Steps back over a whole surrogate pair, so that the neighbour is read as one code point.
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
    // Controls come before the joining rules, because a combining mark after a line feed does not
    // attach to it.
    if (isControl(b))
        return !(b == U_GCB_CR && a == U_GCB_LF);
    if (isControl(a))
        return true;
    // For "e" followed by U+0301 the place between them is refused here.
    if (a == U_GCB_EXTEND || a == U_GCB_ZWJ || a == U_GCB_SPACING_MARK || b == U_GCB_PREPEND)
        return false;
    const auto needsContext = [](UGraphemeClusterBreak p) {
        return p == U_GCB_L || p == U_GCB_V || p == U_GCB_T || p == U_GCB_LV || p == U_GCB_LVT
            || p == U_GCB_REGIONAL_INDICATOR;
    };
    // A ZWJ before the place joins only in some sequences, so what precedes it matters.
    if (!needsContext(a) && !needsContext(b) && b != U_GCB_ZWJ)
        return true;

    if (!m_graphemes)
        m_graphemes.emplace(QTextBoundaryFinder::Grapheme, m_source);
    m_graphemes->setPosition(index);
    return m_graphemes->isAtBoundary();
}

} // namespace sarvinel
