#pragma once

#include "model/MarkdownSourcePosition.h"

#include <QByteArrayView>

#include <functional>
#include <optional>
#include <vector>

namespace sarvinel {

// The Markdown library parses the inline content of a paragraph, heading or
// table cell from a copy of its lines without what stands before them on each line
// (block quote markers, a list item's indentation, the blanks that start a
// continuation line), and places an inline node by its offset in that copy:
// its column counts from the start of the copy's line that follows the last
// line break the inline parser counted, its line is one more than the
// number of such breaks, and the block's first line and column are added.
// A code span, raw HTML or link destination that runs across lines, and a
// hard line break written as a backslash, are not counted, so a column may
// run on past its line. This finds the place in the text of such a
// position.
class MarkdownContentLines {
public:
    // Reads a block's copy, in place of the one read before (whose room is
    // kept: a long body has thousands of blocks). `content`: the copy, each
    // line ended by a line feed (or the copy's end); it must outlive the
    // reading. `sourceLine(line)`: the bytes of a line of the text (counted
    // from 1) without its line end. The copy's first line starts at
    // `firstLine` and `firstColumn` (counted from 1) of the text; without
    // `firstColumn` it is the end of its line, as the later ones are. With
    // `unescapedPipes` the copy holds "|" where the text has "\|" (a table
    // cell, the lines above a table's header row).
    void read(QByteArrayView content, int firstLine, std::optional<int> firstColumn, bool unescapedPipes,
              const std::function<QByteArrayView(int)> &sourceLine);

    // Takes the next line break node of the inline content, the first line
    // end at or after `from` (an offset in the copy): a hard one when
    // `isHardBreak`. Returns the offset past it. Breaks are taken in order,
    // before any position after them is asked for.
    qsizetype takeBreak(qsizetype from, bool isHardBreak);

    // The offset in the copy of a position the library gave, its line and
    // column counted from 0 (the block's first line and column taken off).
    std::optional<qsizetype> offset(int line, qsizetype column) const;
    // The place in the text of the byte at `offset` of the copy; with
    // `after`, of the place just past it.
    std::optional<MarkdownSourcePosition> place(qsizetype offset, bool after) const;

private:
    struct Line {
        // Where the line starts in the copy, and its length.
        qsizetype start = 0;
        qsizetype length = 0;
        // The text's line, and where in it the copy's line starts.
        QByteArrayView source;
        qsizetype sourceStart = 0;
    };

    // The column (from 0) of the text's byte that holds byte `offset` of a
    // line of the copy, or with `after` of the byte past it.
    qsizetype sourceColumn(const Line &line, qsizetype offset, bool after) const;

    QByteArrayView m_content;
    std::vector<Line> m_lines;
    // For each line the library counts, the line of the copy it starts.
    std::vector<int> m_countedLines{0};
    int m_firstLine = 1;
    bool m_unescapedPipes = false;
};

} // namespace sarvinel
