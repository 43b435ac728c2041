#include "model/MarkdownTree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QByteArray>

#include <mutex>

namespace sarvinel {

namespace {

struct Extensions {
    cmark_syntax_extension *table = nullptr;
    cmark_syntax_extension *strikethrough = nullptr;
    cmark_syntax_extension *tasklist = nullptr;
};

// The extension registry is a global list that registration writes without
// a lock: register once, then only read it.
const Extensions &coreExtensions()
{
    static Extensions extensions;
    static std::once_flag once;
    std::call_once(once, [] {
        cmark_gfm_core_extensions_ensure_registered();
        extensions.table = cmark_find_syntax_extension("table");
        extensions.strikethrough = cmark_find_syntax_extension("strikethrough");
        extensions.tasklist = cmark_find_syntax_extension("tasklist");
    });
    return extensions;
}

// cmark_parser_finish switches the inline characters of the attached inline
// extensions on in a process-wide table before it parses inlines and off
// again afterwards. Of ours only strikethrough is an inline extension, and
// its one character is "~": a parse of text without "~" reads the same with
// or without it and toggles nothing when it is left out. So text without
// "~" is parsed without strikethrough and without any lock, and only text
// that holds "~" takes the lock, so that no other parse switches "~" off
// under it.
std::mutex &strikethroughMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct ParserDeleter {
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
using ParserPointer = std::unique_ptr<cmark_parser, ParserDeleter>;

ParserPointer makeParser(bool withStrikethrough)
{
    const Extensions &extensions = coreExtensions();
    ParserPointer parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    cmark_syntax_extension *strikethrough = withStrikethrough ? extensions.strikethrough : nullptr;
    for (cmark_syntax_extension *extension : {extensions.table, strikethrough, extensions.tasklist}) {
        if (extension)
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    return parser;
}

// A parser is reset by every finish and can parse again: each thread keeps
// one of each kind instead of setting one up for every card.
cmark_parser *threadParser(bool withStrikethrough)
{
    thread_local ParserPointer plain;
    thread_local ParserPointer strikethrough;
    ParserPointer &parser = withStrikethrough ? strikethrough : plain;
    if (!parser)
        parser = makeParser(withStrikethrough);
    return parser.get();
}

cmark_node *parseWith(cmark_parser *parser, QByteArrayView utf8)
{
    cmark_parser_feed(parser, utf8.data(), size_t(utf8.size()));
    return cmark_parser_finish(parser);
}

// Depth-first successor of `node` inside the subtree of `root`.
cmark_node *nextInSubtree(cmark_node *node, cmark_node *root, bool descend)
{
    if (descend) {
        if (cmark_node *child = cmark_node_first_child(node))
            return child;
    }
    while (node != root) {
        if (cmark_node *sibling = cmark_node_next(node))
            return sibling;
        node = cmark_node_parent(node);
    }
    return nullptr;
}

} // namespace

void MarkdownTree::NodeDeleter::operator()(cmark_node *node) const
{
    cmark_node_free(node);
}

MarkdownTree MarkdownTree::parse(QByteArrayView utf8, int lineOffset)
{
    if (!utf8.contains('~'))
        return MarkdownTree(parseWith(threadParser(false), utf8), lineOffset);
    const std::lock_guard lock(strikethroughMutex());
    return MarkdownTree(parseWith(threadParser(true), utf8), lineOffset);
}

void MarkdownTree::walk(const std::function<void(const Node &)> &visit) const
{
    cmark_node *root = m_root.get();
    for (cmark_node *node = root; node; node = nextInSubtree(node, root, true))
        visit(Node(node, m_lineOffset));
}

bool MarkdownTree::lastBlockMayContinue() const
{
    cmark_node *last = cmark_node_last_child(m_root.get());
    if (!last)
        return false;
    switch (cmark_node_get_type(last)) {
    case CMARK_NODE_HTML_BLOCK:
        return true;
    case CMARK_NODE_CODE_BLOCK: {
        int length = 0;
        int offset = 0;
        char character = 0;
        return cmark_node_get_fenced(last, &length, &offset, &character) != 0;
    }
    default:
        return false;
    }
}

MarkdownTree::NodeKind MarkdownTree::Node::kind() const
{
    switch (cmark_node_get_type(m_node)) {
    case CMARK_NODE_HEADING:
        return NodeKind::heading;
    case CMARK_NODE_STRONG:
        return NodeKind::strong;
    case CMARK_NODE_EMPH:
        return NodeKind::emphasis;
    case CMARK_NODE_CODE:
        return NodeKind::inlineCode;
    case CMARK_NODE_ITEM:
        // Task-list items carry their own type name but this node type.
        return NodeKind::listItem;
    default:
        return NodeKind::other;
    }
}

int MarkdownTree::Node::headingLevel() const
{
    return cmark_node_get_type(m_node) == CMARK_NODE_HEADING ? cmark_node_get_heading_level(m_node)
                                                             : 0;
}

std::optional<MarkdownSourceRange> MarkdownTree::Node::sourceRange() const
{
    const int startLine = cmark_node_get_start_line(m_node);
    if (startLine <= 0)
        return std::nullopt;
    // The library's end column is inclusive (and 0 for an item that ends
    // before a blank line, which then lies at the start of the next line);
    // our end lies just past the node.
    return MarkdownSourceRange{
        {startLine + m_lineOffset, cmark_node_get_start_column(m_node)},
        {cmark_node_get_end_line(m_node) + m_lineOffset, cmark_node_get_end_column(m_node) + 1},
    };
}

QString MarkdownTree::Node::plainText() const
{
    QByteArray text;
    cmark_node *node = cmark_node_first_child(m_node);
    while (node) {
        bool descend = true;
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
            if (const char *literal = cmark_node_get_literal(node))
                text.append(literal);
            descend = false;
            break;
        case CMARK_NODE_SOFTBREAK:
            text.append(' ');
            break;
        case CMARK_NODE_LINEBREAK:
            text.append('\n');
            break;
        default:
            break;
        }
        node = nextInSubtree(node, m_node, descend);
    }
    return QString::fromUtf8(text);
}

QString MarkdownTree::Node::codeText() const
{
    const char *literal = cmark_node_get_literal(m_node);
    return literal ? QString::fromUtf8(literal) : QString();
}

} // namespace sarvinel
