#include "card/CardMarkdownLineFormats.h"

#include <QHash>

#include <algorithm>
#include <span>
#include <vector>

namespace sarvinel {

namespace {

// A span's part on one line, in line-relative positions.
struct Piece {
    int start = 0;
    int end = 0;
    qsizetype spanIndex = 0;
};

std::vector<qsizetype> lineStartsOf(const QString &text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
        starts.push_back(i + 1);
    return starts;
}

// The formats made by merging looks in an order, each made once and kept
// in the table's list of formats: a body of megabytes has tens of thousands
// of parts under the same looks (emphasis in a heading), and a merged copy
// for each took a format of its own.
class MergedLooks {
public:
    MergedLooks(const CardMarkdownPresentation::Looks &looks, QList<QTextCharFormat> &formats)
        : m_looks(looks)
        , m_formats(formats)
    {
    }

    // The place in the list of the looks merged in order, the later winning
    // for the properties it sets.
    qint32 merged(const std::vector<CardMarkdownPresentation::Look> &order)
    {
        // Four bits a look; an order too long for the key is merged anew.
        static_assert(CardMarkdownPresentation::lookCount < 16);
        const bool keyed = order.size() <= 16;
        quint64 key = 0;
        for (const CardMarkdownPresentation::Look look : order)
            key = (key << 4) | quint64(look);
        if (keyed) {
            const auto found = m_merged.constFind({key, order.size()});
            if (found != m_merged.constEnd())
                return *found;
        }
        QTextCharFormat format = m_looks.of(order.front());
        for (size_t i = 1; i < order.size(); ++i)
            format.merge(m_looks.of(order[i]));
        const qint32 place = qint32(m_formats.size());
        m_formats.append(format);
        if (keyed)
            m_merged.insert({key, order.size()}, place);
        return place;
    }

private:
    const CardMarkdownPresentation::Looks &m_looks;
    QList<QTextCharFormat> &m_formats;
    QHash<std::pair<quint64, size_t>, qint32> m_merged;
};

// Composes one line's pieces, in span order, onto the end of `ranges`.
template <typename Range>
void appendComposed(std::span<const Piece> pieces, const QList<CardMarkdownPresentation::Span> &spans,
                    MergedLooks &looks, const QList<QTextCharFormat> &formats, QList<Range> &ranges)
{
    std::vector<CardMarkdownPresentation::Look> covering;
    if (pieces.size() == 1) {
        const Piece &piece = pieces.front();
        covering.push_back(spans.at(piece.spanIndex).look);
        ranges.append(Range{piece.start, piece.end - piece.start, looks.merged(covering)});
        return;
    }
    std::vector<int> bounds;
    bounds.reserve(pieces.size() * 2);
    for (const Piece &piece : pieces) {
        bounds.push_back(piece.start);
        bounds.push_back(piece.end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    const qsizetype lineStart = ranges.size();
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const int from = bounds[i];
        const int to = bounds[i + 1];
        // Pieces stand in span order, so merging in list order lets the
        // later span win for the properties it sets.
        covering.clear();
        for (const Piece &piece : pieces) {
            if (piece.start <= from && to <= piece.end)
                covering.push_back(spans.at(piece.spanIndex).look);
        }
        if (covering.empty())
            continue;
        const qint32 format = looks.merged(covering);
        // Two orders of looks may merge to equal formats: their ranges join.
        if (ranges.size() > lineStart && ranges.last().start + ranges.last().length == from
            && formats.at(ranges.last().format) == formats.at(format))
            ranges.last().length += to - from;
        else
            ranges.append(Range{from, to - from, format});
    }
}

} // namespace

LineFormats LineFormatTable::line(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return {};
    LineFormats formats;
    formats.reserve(m_lineStarts.at(line + 1) - m_lineStarts.at(line));
    for (qsizetype i = m_lineStarts.at(line); i < m_lineStarts.at(line + 1); ++i) {
        const Range &range = m_ranges.at(i);
        formats.append(QTextLayout::FormatRange{range.start, range.length, m_formats.at(range.format)});
    }
    return formats;
}

LineFormatTable formatsByLine(const QString &text, const QList<CardMarkdownPresentation::Span> &spans,
                              const CardMarkdownPresentation::Looks &looks)
{
    const std::vector<qsizetype> starts = lineStartsOf(text);
    const qsizetype lineCount = qsizetype(starts.size());
    auto lineEnd = [&](qsizetype line) { return line + 1 < lineCount ? starts[line + 1] - 1 : text.size(); };
    // Calls `take(line, piece)` for every part of a span on a line, in span
    // order.
    const auto forEachPiece = [&](const auto &take) {
        for (qsizetype k = 0; k < spans.size(); ++k) {
            const CardMarkdownPresentation::Span &span = spans.at(k);
            const qsizetype from = std::clamp<qsizetype>(span.location, 0, text.size());
            const qsizetype to = std::clamp<qsizetype>(span.end(), from, text.size());
            if (to <= from)
                continue;
            qsizetype line = qsizetype(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
            for (; line < lineCount && starts[line] < to; ++line) {
                const qsizetype start = std::max(from, starts[line]);
                const qsizetype end = std::min(to, lineEnd(line));
                if (end > start)
                    take(line, Piece{int(start - starts[line]), int(end - starts[line]), k});
            }
        }
    };

    // The pieces of all lines in one list, each line's together in span
    // order: counted per line first, then placed.
    std::vector<qsizetype> pieceStarts(size_t(lineCount) + 1, 0);
    forEachPiece([&](qsizetype line, const Piece &) { ++pieceStarts[size_t(line) + 1]; });
    for (size_t line = 1; line < pieceStarts.size(); ++line)
        pieceStarts[line] += pieceStarts[line - 1];
    std::vector<Piece> pieces(size_t(pieceStarts.back()));
    std::vector<qsizetype> placed(pieceStarts.begin(), pieceStarts.end() - 1);
    forEachPiece([&](qsizetype line, const Piece &piece) { pieces[size_t(placed[size_t(line)]++)] = piece; });
    placed = {};

    LineFormatTable table;
    MergedLooks mergedLooks(looks, table.m_formats);
    table.m_lineStarts.reserve(lineCount + 1);
    table.m_ranges.reserve(qsizetype(pieces.size()));
    for (qsizetype line = 0; line < lineCount; ++line) {
        table.m_lineStarts.append(qint32(table.m_ranges.size()));
        const auto first = pieces.begin() + pieceStarts[size_t(line)];
        const auto last = pieces.begin() + pieceStarts[size_t(line) + 1];
        if (first != last)
            appendComposed(std::span<const Piece>(first, last), spans, mergedLooks, table.m_formats, table.m_ranges);
    }
    table.m_lineStarts.append(qint32(table.m_ranges.size()));
    return table;
}

} // namespace sarvinel
