#pragma once

#include <QList>
#include <QStringView>

namespace sarvinel {

// Where one Markdown link or image "[label](destination)" or
// "![label](destination)" lies in a text: offsets of the whole match, the
// label between the brackets and the destination between the parentheses.
// Neither the label nor the destination may hold a line feed or carriage
// return, the label ends at the first "]" and the destination, never empty,
// at the first ")".
struct ArtifactLinkShape {
    qsizetype start = 0;
    qsizetype end = 0;
    bool image = false;
    qsizetype labelStart = 0;
    qsizetype labelEnd = 0;
    qsizetype destinationStart = 0;
    qsizetype destinationEnd = 0;

    bool operator==(const ArtifactLinkShape &) const = default;
};

// Every such link in text order, leftmost first and without overlaps, as a
// global match of the expression (!)?\[([^\]\r\n]*)\]\(([^)\r\n]+)\) finds
// them, in time linear in the text: the expression itself backtracks over
// the rest of the line from every "[" and stalled for minutes on one long
// line of "![".
QList<ArtifactLinkShape> scanArtifactLinks(QStringView text);

} // namespace sarvinel
