#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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
        // Absent when the library gives the node no position.
        std::optional<MarkdownSourceRange> sourceRange() const;
        // The text of the node's inline content without markup: text, code
        // (without backticks) and inline HTML as written, a soft break as a
        // blank, a hard break as a line feed.
        QString plainText() const;
        // The code of an inline code span, without its backticks.
        QString codeText() const;

    private:
        friend class MarkdownTree;
        explicit Node(cmark_node *node) : m_node(node) {}
        cmark_node *m_node;
    };

    // Parses UTF-8 Markdown. Safe to call from any thread.
    static MarkdownTree parse(QByteArrayView utf8);

    // Visits every node depth first in document order, the document first.
    void walk(const std::function<void(const Node &)> &visit) const;

private:
    struct NodeDeleter {
        void operator()(cmark_node *node) const;
    };

    explicit MarkdownTree(cmark_node *root) : m_root(root) {}

    std::unique_ptr<cmark_node, NodeDeleter> m_root;
};

} // namespace sarvinel
