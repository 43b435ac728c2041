#pragma once

#include "model/MarkdownContentLines.h"
#include "model/MarkdownSourcePosition.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct cmark_node;

namespace sarvinel {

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
        // Whether an inline node lies on its block's first line, where the
        // library places it as it stands in the text.
        bool liesOnFirstContentLine(cmark_node *block) const;
        std::optional<MarkdownSourceRange> setextHeadingRange() const;
        // The lines of a paragraph's or heading's content.
        const MarkdownContentLines &contentLinesOf(cmark_node *block) const;
        std::optional<MarkdownSourceRange> rangeInContent(cmark_node *block) const;
        std::optional<MarkdownSourceRange> rangeInCell(cmark_node *cell) const;
        // The node's position as the library gives it, its columns moved
        // by `columnShift`.
        std::optional<MarkdownSourceRange> rangeAsGiven(int columnShift = 0) const;
        // The node placed by its offsets in the content of its block, the
        // library's positions counted from `origin`.
        std::optional<MarkdownSourceRange> placedInContent(const MarkdownContentLines &lines,
                                                           MarkdownSourcePosition origin) const;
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
    // The text as parsed when it is not the caller's: with stand-ins for
    // its NULs.
    QByteArray m_ownUTF8;
    int m_lineOffset = 0;
    // Where each line starts, found when a node first needs a line's text.
    mutable std::vector<qsizetype> m_lineStarts;
    // The lines of `content`, the copy of a block's lines that its inline
    // nodes are read from, which starts at `firstLine` and `firstColumn` of
    // the text; the library counts the nodes' positions from `origin`. Kept
    // for the block whose nodes were placed last: the walk visits a block's
    // nodes one after another.
    const MarkdownContentLines &contentLines(cmark_node *block, QByteArrayView content, MarkdownSourcePosition origin,
                                             int firstLine, std::optional<int> firstColumn, bool unescapedPipes) const;
    mutable cmark_node *m_contentLinesBlock = nullptr;
    mutable MarkdownContentLines m_contentLines;
    // The line of a setext heading's underline (counted from 1).
    int setextUnderlineLine(cmark_node *heading) const;
    // The line of the text that a paragraph's or heading's content starts
    // on, kept for the block asked about last.
    int contentFirstLine(cmark_node *block) const;
    mutable cmark_node *m_contentFirstLineBlock = nullptr;
    mutable int m_contentFirstLine = 0;
};

} // namespace sarvinel
