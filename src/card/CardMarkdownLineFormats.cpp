#include "card/CardMarkdownLineFormats.h"

#include <algorithm>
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

LineFormats composed(const QList<Piece> &pieces, const QList<CardMarkdownPresentation::Span> &spans)
{
    if (pieces.size() == 1) {
        const Piece &piece = pieces.first();
        return {QTextLayout::FormatRange{piece.start, piece.end - piece.start, spans.at(piece.spanIndex).format}};
    }
    std::vector<int> bounds;
    bounds.reserve(pieces.size() * 2);
    for (const Piece &piece : pieces) {
        bounds.push_back(piece.start);
        bounds.push_back(piece.end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    LineFormats result;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const int from = bounds[i];
        const int to = bounds[i + 1];
        QTextCharFormat format;
        int covering = 0;
        // Pieces stand in span order, so merging in list order lets the
        // later span win for the properties it sets. A part that one span
        // covers shares that span's format: a merged copy of each would
        // take a format of its own for every such part of a long body.
        for (const Piece &piece : pieces) {
            if (piece.start <= from && to <= piece.end) {
                const QTextCharFormat &spanFormat = spans.at(piece.spanIndex).format;
                if (covering == 0)
                    format = spanFormat;
                else
                    format.merge(spanFormat);
                ++covering;
            }
        }
        if (covering == 0)
            continue;
        if (!result.isEmpty() && result.last().start + result.last().length == from && result.last().format == format)
            result.last().length += to - from;
        else
            result.append(QTextLayout::FormatRange{from, to - from, format});
    }
    return result;
}

} // namespace

QList<LineFormats> formatsByLine(const QString &text, const QList<CardMarkdownPresentation::Span> &spans)
{
    const std::vector<qsizetype> starts = lineStartsOf(text);
    const qsizetype lineCount = qsizetype(starts.size());
    auto lineEnd = [&](qsizetype line) { return line + 1 < lineCount ? starts[line + 1] - 1 : text.size(); };

    QList<QList<Piece>> pieces(lineCount);
    for (qsizetype k = 0; k < spans.size(); ++k) {
        const TextRange &range = spans.at(k).range;
        const qsizetype from = std::clamp<qsizetype>(range.location, 0, text.size());
        const qsizetype to = std::clamp<qsizetype>(range.end(), from, text.size());
        if (to <= from)
            continue;
        qsizetype line = qsizetype(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
        for (; line < lineCount && starts[line] < to; ++line) {
            const qsizetype start = std::max(from, starts[line]);
            const qsizetype end = std::min(to, lineEnd(line));
            if (end > start)
                pieces[line].append(Piece{int(start - starts[line]), int(end - starts[line]), k});
        }
    }

    QList<LineFormats> result(lineCount);
    for (qsizetype line = 0; line < lineCount; ++line) {
        if (!pieces.at(line).isEmpty())
            result[line] = composed(pieces.at(line), spans);
    }
    return result;
}

} // namespace sarvinel
