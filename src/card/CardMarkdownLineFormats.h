#pragma once

#include "card/CardMarkdownPresentation.h"

#include <QList>
#include <QString>
#include <QTextLayout>

namespace sarvinel {

// The formats of one line, in line-relative UTF-16 positions, sorted and
// not overlapping.
using LineFormats = QList<QTextLayout::FormatRange>;

// The formats of every line of a body, kept in flat lists rather than a
// list per line: a body of megabytes has a hundred thousand lines and more,
// and a list of its own for each took several times the body's size. Each
// range names its format by its place in a list of the distinct formats:
// a long body's hundreds of thousands of ranges share a few dozen formats,
// and a format kept with each range took twice the room of the ranges.
class LineFormatTable {
public:
    // The number of lines; 0 for a table made empty.
    qsizetype lineCount() const { return qMax<qsizetype>(m_lineStarts.size() - 1, 0); }
    // The formats of a line, empty for a line without any or past the last.
    LineFormats line(qsizetype line) const;
    // The number of formats of all lines.
    qsizetype rangeCount() const { return m_ranges.size(); }

private:
    friend LineFormatTable formatsByLine(const QString &, const QList<CardMarkdownPresentation::Span> &,
                                         const CardMarkdownPresentation::Looks &);
    struct Range {
        qint32 start = 0;
        qint32 length = 0;
        // The place of the range's format in `m_formats`.
        qint32 format = 0;
    };
    QList<Range> m_ranges;
    QList<QTextCharFormat> m_formats;
    // Where each line's formats start in `m_ranges`, and past the last line
    // where they end.
    QList<qint32> m_lineStarts;
};

// Cuts the spans of a body into the lines that a plain-text document holds
// as blocks (the body split at line feeds) and composes, character by
// character, the spans that overlap in span order: a later span replaces
// the properties it sets and keeps the others; each span has the format of
// its look. A line without spans has no formats. The table holds every line
// of the text.
LineFormatTable formatsByLine(const QString &text, const QList<CardMarkdownPresentation::Span> &spans,
                              const CardMarkdownPresentation::Looks &looks);

} // namespace sarvinel
