#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct cmark_node;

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

// The one wrapper around cmark-gfm. It owns the parser options (CommonMark
// with the table, strikethrough and task-list extensions), the node memory
// and the library's thread safety, and hands out our own values.
class MarkdownTree {
public:
    // The node kinds the body parser looks at; everything else is `other`.
    enum class NodeKind { heading, strong, emphasis, inlineCode, listItem, other };

    // A view of one node, valid while its tree lives.
    class Node {
    public:
        NodeKind kind() const;
        // 1 to 6 for a heading, 0 for any other node.
        int headingLevel() const;
        // Absent when the library gives the node no position, and for an
        // inline node whose block has none. The lines above a table's
        // header row and the header row itself get the positions they
        // would have with a blank line before the header row.
        std::optional<MarkdownSourceRange> sourceRange() const;
        // The text of the node's inline content without markup: text, code
        // (without backticks) and inline HTML as written, a soft break as a
        // blank, a hard break as a line feed.
        QString plainText() const;
        // The code of an inline code span, without its backticks.
        QString codeText() const;

    private:
        friend class MarkdownTree;
        Node(cmark_node *node, const MarkdownTree *tree) : m_node(node), m_tree(tree) {}
        std::optional<MarkdownSourceRange> rangeAboveHeaderRow(cmark_node *paragraph) const;
        std::optional<MarkdownSourceRange> rangeInHeaderRow(cmark_node *headerRow) const;
        cmark_node *m_node;
        const MarkdownTree *m_tree;
    };

    // Parses UTF-8 Markdown, which must outlive the tree. Safe to call from
    // any thread. `lineOffset` lines are added to every position: the
    // number of lines before the text when it is a piece of a longer one.
    static MarkdownTree parse(QByteArrayView utf8, int lineOffset = 0);

    // Visits every node depth first in document order, the document first.
    void walk(const std::function<void(const Node &)> &visit) const;

    // Whether the text's last top-level block is a fenced code block or an
    // HTML block: those alone outlast a blank line and a following line
    // that starts at column 1, so text that followed could still belong to
    // it. (Conservative: a closed one counts too.)
    bool lastBlockMayContinue() const;

private:
    struct NodeDeleter {
        void operator()(cmark_node *node) const;
    };

    MarkdownTree(cmark_node *root, QByteArrayView utf8, int lineOffset)
        : m_root(root), m_utf8(utf8), m_lineOffset(lineOffset)
    {
    }

    // The bytes of a line of the text (counted from 1), without its line
    // end; empty past the last line.
    QByteArrayView lineText(int line) const;

    std::unique_ptr<cmark_node, NodeDeleter> m_root;
    QByteArrayView m_utf8;
    int m_lineOffset = 0;
    // Where each line starts, found when a node first needs a line's text.
    mutable std::vector<qsizetype> m_lineStarts;
};

} // namespace sarvinel
