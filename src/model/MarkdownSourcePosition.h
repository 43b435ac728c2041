#pragma once

namespace sarvinel {

// A place in Markdown source: line and column both count from 1, the column
// in UTF-8 bytes of its line.
struct MarkdownSourcePosition {
    int line = 0;
    int column = 0;

    bool operator==(const MarkdownSourcePosition &) const = default;
};

// The source of a node; `end` lies just past the node's last byte.
struct MarkdownSourceRange {
    MarkdownSourcePosition start;
    MarkdownSourcePosition end;

    bool operator==(const MarkdownSourceRange &) const = default;
};

} // namespace sarvinel
