#pragma once

#include "model/MarkdownTree.h"

#include <QByteArrayView>

#include <functional>

namespace sarvinel {

// The Markdown tree of a long text takes dozens of times the text's size
// while it lives. A long text is therefore parsed and walked one segment
// at a time, each segment freed before the next is parsed, and the visits
// are exactly those of the whole text's tree (the document node of each
// segment included, and positions counted in the whole text).
//
// A segment ends after a blank line that a line starting at column 1 with
// a visible character follows: there every block of the whole text is
// closed but for a fenced code block or an HTML block, which the segment's
// own tree shows, and the segment is then taken longer. A text whose
// results could depend on text far away, a link reference definition's
// label being used elsewhere, or whose lines a lone carriage return ends,
// is parsed whole. Returns the number of segments walked.
int walkMarkdownInSegments(QByteArrayView utf8, const std::function<void(const MarkdownTree::Node &)> &visit);

// The length of a segment in bytes; a text no longer is parsed whole.
inline constexpr qsizetype defaultMarkdownSegmentBytes = qsizetype(16) << 10;
qsizetype markdownSegmentBytes();

// Puts a smaller segment length in force for the life of the object, so
// that a test compares segmented walks of short texts with whole ones. Not
// for concurrent tests.
class ScopedMarkdownSegmentBytes {
public:
    explicit ScopedMarkdownSegmentBytes(qsizetype bytes);
    ~ScopedMarkdownSegmentBytes();
    ScopedMarkdownSegmentBytes(const ScopedMarkdownSegmentBytes &) = delete;
    ScopedMarkdownSegmentBytes &operator=(const ScopedMarkdownSegmentBytes &) = delete;

private:
    qsizetype m_previous;
};

} // namespace sarvinel
