#include "model/MarkdownTree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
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

// A setext heading's underline: a run of "=" or of "-" alone on its line
// but for blanks and the block quote markers of its containers.
bool isSetextUnderline(QByteArrayView line)
{
    qsizetype at = 0;
    while (at < line.size() && (line.at(at) == ' ' || line.at(at) == '\t' || line.at(at) == '>'))
        ++at;
    if (at == line.size() || (line.at(at) != '=' && line.at(at) != '-'))
        return false;
    const char mark = line.at(at);
    while (at < line.size() && line.at(at) == mark)
        ++at;
    while (at < line.size() && (line.at(at) == ' ' || line.at(at) == '\t'))
        ++at;
    return at == line.size();
}

bool isSetextHeading(cmark_node *node)
{
    return cmark_node_get_type(node) == CMARK_NODE_HEADING
        && cmark_node_get_end_line(node) > cmark_node_get_start_line(node);
}

// The text of the library's UTF-8. A byte order mark at its start is a
// zero-width no-break space of the body, which the text keeps (the plain
// conversion would skip it).
QString textOfUTF8(QByteArrayView utf8)
{
    if (!utf8.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(utf8);
}

bool isEscapedPipeAt(QByteArrayView line, qsizetype at)
{
    return at >= 0 && at + 1 < line.size() && line.at(at) == '\\' && line.at(at + 1) == '|';
}

bool hasPosition(cmark_node *node)
{
    return cmark_node_get_start_line(node) > 0;
}

cmark_node *enclosingBlock(cmark_node *node)
{
    while (node && (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE)
        node = cmark_node_parent(node);
    return node;
}

// The copy of a paragraph's or heading's lines that its inlines are read from.
QByteArrayView stringContent(cmark_node *block)
{
    const char *content = cmark_node_get_string_content(block);
    return QByteArrayView(content ? content : "");
}

bool isTableNode(cmark_node *node, const char *typeName)
{
    return node && cmark_node_get_syntax_extension(node) == coreExtensions().table
        && std::strcmp(cmark_node_get_type_string(node), typeName) == 0;
}

// The table extension finds a table's header row at the end of a paragraph
// and turns that paragraph into the table, which keeps the paragraph's first
// line and column. The lines above the header row become a new paragraph
// before the table, without a position, its backslashes before "|"
// removed: its inline nodes count lines from 0 and columns from 0 on each
// line. The header row's nodes stay on the table's first line, their
// columns counted on through the lines above it. The functions below find
// such a paragraph and header row.

// The table after a paragraph split off above its header row, or null.
cmark_node *tableBelowSplitParagraph(cmark_node *paragraph)
{
    if (!paragraph || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH || hasPosition(paragraph))
        return nullptr;
    cmark_node *next = cmark_node_next(paragraph);
    return isTableNode(next, "table") && hasPosition(next) ? next : nullptr;
}

// The header row that holds a block (the row or one of its cells) when a
// paragraph was split off above it, or null.
cmark_node *headerRowBelowSplitParagraph(cmark_node *block)
{
    cmark_node *row = isTableNode(block, "table_cell") ? cmark_node_parent(block) : block;
    if (!isTableNode(row, "table_header"))
        return nullptr;
    cmark_node *table = cmark_node_parent(row);
    return table && tableBelowSplitParagraph(cmark_node_previous(table)) == table ? row : nullptr;
}

// The line of the header row of a table below a split paragraph: the one
// above its delimiter row, which lies above the first body row or ends a
// table without one. (The table starts on the paragraph's first line, also
// when the paragraph lost lines of link reference definitions from the
// start of its content: the paragraph's content is what is left of it.)
int headerRowLine(cmark_node *table)
{
    cmark_node *headerRow = cmark_node_first_child(table);
    cmark_node *firstBodyRow = headerRow ? cmark_node_next(headerRow) : nullptr;
    const int delimiterLine =
        firstBodyRow ? cmark_node_get_start_line(firstBodyRow) - 1 : cmark_node_get_end_line(table);
    return delimiterLine - 1;
}

// The lines of a split paragraph, those of its content. (Its inline nodes
// do not tell: the library's line count stands still across a code span
// that runs over lines and after a backslash break.)
int splitParagraphLineCount(cmark_node *paragraph)
{
    const QByteArrayView content = stringContent(paragraph);
    return int(content.count('\n') + (content.endsWith('\n') ? 0 : 1));
}

// The table extension places a body row's cells, and their inline nodes,
// at the table's first column plus their offset in the row, wherever the
// row starts on its own line: a row indented more or less than the table's
// first line is off by the difference, which this returns for the row that
// holds `cell` (0 for a header row, which starts where the table does). A
// row starts at its line's first byte past the blanks and the block quote
// markers of the table's containers.
int bodyRowShift(cmark_node *cell, QByteArrayView rowLine)
{
    cmark_node *row = cmark_node_parent(cell);
    if (!isTableNode(row, "table_row"))
        return 0;
    cmark_node *table = cmark_node_parent(row);
    int quoteMarkers = 0;
    for (cmark_node *container = cmark_node_parent(table); container; container = cmark_node_parent(container))
        quoteMarkers += cmark_node_get_type(container) == CMARK_NODE_BLOCK_QUOTE ? 1 : 0;
    qsizetype rowStart = 0;
    for (; rowStart < rowLine.size(); ++rowStart) {
        const char character = rowLine.at(rowStart);
        if (character == '>' && quoteMarkers > 0)
            --quoteMarkers;
        else if (character != ' ' && character != '\t')
            break;
    }
    return int(rowStart) + 1 - cmark_node_get_start_column(table);
}

} // namespace

void MarkdownTree::NodeDeleter::operator()(cmark_node *node) const
{
    cmark_node_free(node);
}

MarkdownTree MarkdownTree::parse(QByteArrayView utf8, int lineOffset)
{
    // The library reads a NUL as U+FFFD, three bytes where the text has one,
    // and counts the columns after it on its line so. It reads a one-byte
    // stand-in alike (a character neither blank nor punctuation), which
    // keeps the columns those of the text.
    QByteArray withStandIns;
    if (utf8.contains('\0')) {
        withStandIns = utf8.toByteArray().replace('\0', '\x01');
        utf8 = withStandIns;
    }
    const auto tree = [&](bool withStrikethrough) {
        MarkdownTree parsed(parseWith(threadParser(withStrikethrough), utf8), utf8, lineOffset);
        parsed.m_ownUTF8 = std::move(withStandIns);
        return parsed;
    };
    if (!utf8.contains('~'))
        return tree(false);
    const std::lock_guard lock(strikethroughMutex());
    return tree(true);
}

void MarkdownTree::walk(const std::function<void(const Node &)> &visit) const
{
    cmark_node *root = m_root.get();
    for (cmark_node *node = root; node; node = nextInSubtree(node, root, true))
        visit(Node(node, this));
}

QByteArrayView MarkdownTree::lineText(int line) const
{
    if (m_lineStarts.empty()) {
        m_lineStarts.push_back(0);
        for (qsizetype at = m_utf8.indexOf('\n'); at >= 0; at = m_utf8.indexOf('\n', at + 1))
            m_lineStarts.push_back(at + 1);
    }
    if (line < 1 || line > qsizetype(m_lineStarts.size()))
        return {};
    const qsizetype start = m_lineStarts[line - 1];
    qsizetype end = line < qsizetype(m_lineStarts.size()) ? m_lineStarts[line] - 1 : m_utf8.size();
    if (end > start && m_utf8.at(end - 1) == '\r')
        --end;
    return m_utf8.sliced(start, end - start);
}

const MarkdownContentLines &MarkdownTree::contentLines(cmark_node *block, QByteArrayView content,
                                                       MarkdownSourcePosition origin, int firstLine,
                                                       std::optional<int> firstColumn, bool unescapedPipes) const
{
    MarkdownContentLines &lines = m_contentLines;
    if (m_contentLinesBlock == block)
        return lines;
    lines.read(content, firstLine, firstColumn, unescapedPipes, [this](int line) { return lineText(line); });
    m_contentLinesBlock = block;
    // Which line ends the library counted: those of the break nodes, each
    // the first past the nodes before it.
    qsizetype reached = 0;
    const auto reach = [&](cmark_node *node) {
        const std::optional<qsizetype> last = lines.offset(cmark_node_get_end_line(node) - origin.line,
                                                           cmark_node_get_end_column(node) - origin.column);
        if (!last)
            return;
        qsizetype end = *last + 1;
        // Text holds no line end, but the library ends a backtick run that
        // opens no code span just past the run: on the line end, when the
        // run ends its line. Reaching past that line end would count the
        // next break at the line end after it.
        if (cmark_node_get_type(node) == CMARK_NODE_TEXT) {
            const std::optional<qsizetype> first = lines.offset(cmark_node_get_start_line(node) - origin.line,
                                                                cmark_node_get_start_column(node) - origin.column);
            const qsizetype lineEnd = first ? content.indexOf('\n', *first) : -1;
            if (lineEnd >= 0)
                end = std::min(end, lineEnd);
        }
        reached = std::max(reached, end);
    };
    // The library counts an autolink's own columns from the start of the
    // content, not of its line, and without the block's first column: on a
    // later line its end lies further on, past line ends it does not hold.
    // Its text, which the library places as any other, reaches as far.
    const auto isAutolink = [&](cmark_node *link) {
        cmark_node *text = cmark_node_first_child(link);
        if (cmark_node_get_type(link) != CMARK_NODE_LINK || !text)
            return false;
        const std::optional<qsizetype> start = lines.offset(cmark_node_get_start_line(text) - origin.line,
                                                            cmark_node_get_start_column(text) - origin.column);
        // Any other link's text follows its opening bracket.
        return start && *start > 0 && content.at(*start - 1) == '<';
    };
    // Depth first; a node with children counts once they are done (a link
    // ends past its destination, which may hold a line end).
    cmark_node *node = cmark_node_first_child(block);
    while (node) {
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
            reached = lines.takeBreak(reached, type == CMARK_NODE_LINEBREAK);
        if (cmark_node *child = cmark_node_first_child(node)) {
            node = child;
            continue;
        }
        if (type != CMARK_NODE_SOFTBREAK && type != CMARK_NODE_LINEBREAK)
            reach(node);
        while (node != block && !cmark_node_next(node)) {
            node = cmark_node_parent(node);
            if (node != block && !isAutolink(node))
                reach(node);
        }
        node = node == block ? nullptr : cmark_node_next(node);
    }
    return lines;
}

int MarkdownTree::setextUnderlineLine(cmark_node *heading) const
{
    // The library ends a setext heading on the line that closes it: the
    // line after its underline (a blank one, a link reference definition
    // or any block's first), or the underline itself at the end of the
    // text.
    const int endLine = cmark_node_get_end_line(heading);
    cmark_node *next = nextInSubtree(heading, m_root.get(), false);
    if (next && cmark_node_get_start_line(next) == endLine)
        return endLine - 1;
    return isSetextUnderline(lineText(endLine)) ? endLine : endLine - 1;
}

int MarkdownTree::contentFirstLine(cmark_node *block) const
{
    if (m_contentFirstLineBlock == block)
        return m_contentFirstLine;
    const int startLine = cmark_node_get_start_line(block);
    m_contentFirstLineBlock = block;
    m_contentFirstLine = startLine;
    // The library takes the link reference definitions that open a
    // paragraph (or a setext heading's text) out of its content but keeps
    // the block's first line: the content's lines are the paragraph's last
    // ones, or those above the heading's underline. Only a block that
    // starts with "[" can open with a definition.
    const QByteArrayView firstLine = lineText(startLine);
    const int startColumn = cmark_node_get_start_column(block);
    const bool isParagraph = cmark_node_get_type(block) == CMARK_NODE_PARAGRAPH;
    if ((!isParagraph && !isSetextHeading(block)) || startColumn < 1 || startColumn > firstLine.size()
        || firstLine.at(startColumn - 1) != '[')
        return m_contentFirstLine;
    const int lastLine = isParagraph ? cmark_node_get_end_line(block) : setextUnderlineLine(block) - 1;
    const QByteArrayView content = stringContent(block);
    const qsizetype contentLines = content.count('\n') + (content.endsWith('\n') ? 0 : 1);
    m_contentFirstLine = int(std::max<qsizetype>(startLine, lastLine - contentLines + 1));
    return m_contentFirstLine;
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
    cmark_node *block = enclosingBlock(m_node);
    // Inline positions count on from their block's: without the block's
    // they would fall on the text's first lines.
    if (block != m_node && !hasPosition(block))
        return rangeAboveHeaderRow(block);
    if (!hasPosition(m_node))
        return std::nullopt;
    if (block != m_node && isTableNode(block, "table_cell"))
        return rangeInCell(block);
    if (cmark_node *headerRow = headerRowBelowSplitParagraph(block))
        return rangeInHeaderRow(headerRow);
    if (isTableNode(m_node, "table_cell"))
        return rangeAsGiven(bodyRowShift(m_node, m_tree->lineText(cmark_node_get_start_line(m_node))));
    if (block != m_node && !liesOnFirstContentLine(block))
        return rangeInContent(block);
    if (isSetextHeading(m_node))
        return setextHeadingRange();
    return rangeAsGiven();
}

std::optional<MarkdownSourceRange> MarkdownTree::Node::rangeAsGiven(int columnShift) const
{
    const int lineOffset = m_tree->m_lineOffset;
    // The library's end column is inclusive (and 0 for an item that ends
    // before a blank line, which then lies at the start of the next line);
    // our end lies just past the node.
    return MarkdownSourceRange{
        {cmark_node_get_start_line(m_node) + lineOffset, cmark_node_get_start_column(m_node) + columnShift},
        {cmark_node_get_end_line(m_node) + lineOffset, cmark_node_get_end_column(m_node) + columnShift + 1},
    };
}

std::optional<MarkdownSourceRange> MarkdownTree::Node::rangeInCell(cmark_node *cell) const
{
    if (cmark_node *headerRow = headerRowBelowSplitParagraph(cell))
        return rangeInHeaderRow(headerRow);
    // A cell's inline content is read with the backslash of every "\|" left
    // out, and its nodes placed so from where the cell starts.
    const std::optional<MarkdownSourceRange> cellRange = Node(cell, m_tree).sourceRange();
    if (!cellRange)
        return std::nullopt;
    // Where the cell lies, counted within the piece of text the tree read.
    const int line = cellRange->start.line - m_tree->m_lineOffset;
    const int column = cellRange->start.column;
    const QByteArrayView text = m_tree->lineText(line);
    const MarkdownSourcePosition origin{cmark_node_get_start_line(cell), cmark_node_get_start_column(cell)};
    if (!text.contains(QByteArrayView("\\|")) || column < 1 || column > text.size())
        return rangeAsGiven(bodyRowShift(cell, text));
    const MarkdownContentLines &lines =
        m_tree->contentLines(cell, text.sliced(column - 1), origin, line, column, true);
    return placedInContent(lines, origin);
}

std::optional<MarkdownSourceRange> MarkdownTree::Node::rangeAboveHeaderRow(cmark_node *paragraph) const
{
    cmark_node *table = tableBelowSplitParagraph(paragraph);
    if (!table)
        return std::nullopt;
    const cmark_node_type type = cmark_node_get_type(m_node);
    // Breaks have no position in any paragraph.
    if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
        return std::nullopt;
    // Lines and columns count from 0 in the paragraph's content, which
    // starts where the table does (or, below lines it lost, at the end of
    // its first line as its later lines do), with the backslash of every
    // "\|" left out.
    const MarkdownSourcePosition origin{0, 0};
    const int firstLine = headerRowLine(table) - splitParagraphLineCount(paragraph);
    const std::optional<int> firstColumn = firstLine == cmark_node_get_start_line(table)
        ? std::optional(cmark_node_get_start_column(table))
        : std::nullopt;
    const MarkdownContentLines &lines =
        m_tree->contentLines(paragraph, stringContent(paragraph), origin, firstLine, firstColumn, true);
    return placedInContent(lines, origin);
}

bool MarkdownTree::Node::liesOnFirstContentLine(cmark_node *block) const
{
    const int line = cmark_node_get_start_line(block);
    return cmark_node_get_start_line(m_node) == line && cmark_node_get_end_line(m_node) == line
        && m_tree->contentFirstLine(block) == line
        && cmark_node_get_end_column(m_node) <= m_tree->lineText(line).size();
}

std::optional<MarkdownSourceRange> MarkdownTree::Node::setextHeadingRange() const
{
    // From where its text starts, below the link reference definitions it
    // may open with, to the end of its underline.
    MarkdownSourcePosition start{cmark_node_get_start_line(m_node), cmark_node_get_start_column(m_node)};
    if (m_tree->contentFirstLine(m_node) != start.line) {
        const std::optional<MarkdownSourcePosition> textStart = contentLinesOf(m_node).place(0, false);
        if (!textStart)
            return std::nullopt;
        start = *textStart;
    }
    const int underline = m_tree->setextUnderlineLine(m_node);
    const int lineOffset = m_tree->m_lineOffset;
    return MarkdownSourceRange{
        {start.line + lineOffset, start.column},
        {underline + lineOffset, int(m_tree->lineText(underline).size()) + 1},
    };
}

const MarkdownContentLines &MarkdownTree::Node::contentLinesOf(cmark_node *block) const
{
    // The library counts the content's positions from where the block
    // starts, also when the content starts on a later line, at the end of
    // that line as the later lines do.
    const MarkdownSourcePosition origin{cmark_node_get_start_line(block), cmark_node_get_start_column(block)};
    const int firstLine = m_tree->contentFirstLine(block);
    const std::optional<int> firstColumn = firstLine == origin.line ? std::optional(origin.column) : std::nullopt;
    return m_tree->contentLines(block, stringContent(block), origin, firstLine, firstColumn, false);
}

std::optional<MarkdownSourceRange> MarkdownTree::Node::rangeInContent(cmark_node *block) const
{
    const cmark_node_type type = cmark_node_get_type(block);
    if (type != CMARK_NODE_PARAGRAPH && type != CMARK_NODE_HEADING)
        return std::nullopt;
    const MarkdownSourcePosition origin{cmark_node_get_start_line(block), cmark_node_get_start_column(block)};
    return placedInContent(contentLinesOf(block), origin);
}

std::optional<MarkdownSourceRange> MarkdownTree::Node::placedInContent(const MarkdownContentLines &lines,
                                                                      MarkdownSourcePosition origin) const
{
    const std::optional<qsizetype> start = lines.offset(cmark_node_get_start_line(m_node) - origin.line,
                                                        cmark_node_get_start_column(m_node) - origin.column);
    // The library's end column is that of the node's last byte.
    const std::optional<qsizetype> last = lines.offset(cmark_node_get_end_line(m_node) - origin.line,
                                                       cmark_node_get_end_column(m_node) - origin.column);
    if (!start || !last)
        return std::nullopt;
    const std::optional<MarkdownSourcePosition> startPlace = lines.place(*start, false);
    const std::optional<MarkdownSourcePosition> endPlace = lines.place(*last, true);
    if (!startPlace || !endPlace)
        return std::nullopt;
    const int lineOffset = m_tree->m_lineOffset;
    return MarkdownSourceRange{{startPlace->line + lineOffset, startPlace->column},
                               {endPlace->line + lineOffset, endPlace->column}};
}

std::optional<MarkdownSourceRange> MarkdownTree::Node::rangeInHeaderRow(cmark_node *headerRow) const
{
    cmark_node *table = cmark_node_parent(headerRow);
    const int headerLine = headerRowLine(table);
    const QByteArrayView text = m_tree->lineText(headerLine);
    const int line = headerLine + m_tree->m_lineOffset;
    cmark_node *block = enclosingBlock(m_node);
    if (m_node == block) {
        // The row's last column is its line's last byte.
        const int shift = cmark_node_get_end_column(headerRow) - int(text.size());
        const int startShift = m_node == headerRow ? 0 : shift;
        return MarkdownSourceRange{
            {line, cmark_node_get_start_column(m_node) - startShift},
            {line, cmark_node_get_end_column(m_node) - shift + 1},
        };
    }
    // The row as the table's content holds it, its last line, which ends
    // where the row's line does and at the row's last column.
    QByteArrayView row = stringContent(table);
    if (row.endsWith('\n'))
        row.chop(1);
    row = row.sliced(row.lastIndexOf('\n') + 1);
    const qsizetype rowStart = text.size() - row.size();
    const int rowColumn = cmark_node_get_end_column(headerRow) - int(row.size()) + 1;
    // The library counts the columns of a cell's inline nodes from where
    // the cell starts, with the backslash of every "\|" left out. It
    // starts the first cell, when no "|" opens the row, at the row's first
    // column but reads it from past the blanks the row starts with (a lazy
    // line's, which the content keeps).
    qsizetype blanks = 0;
    while (blanks < row.size() && (row.at(blanks) == ' ' || row.at(blanks) == '\t'))
        ++blanks;
    const bool isOpenFirstCell = block == cmark_node_first_child(headerRow) && (blanks == row.size() || row.at(blanks) != '|');
    const qsizetype cellStart = isOpenFirstCell ? blanks : cmark_node_get_start_column(block) - rowColumn;
    const int cellColumn = isOpenFirstCell ? rowColumn : cmark_node_get_start_column(block);
    const qsizetype startInCell = cmark_node_get_start_column(m_node) - cellColumn;
    const qsizetype lastInCell = cmark_node_get_end_column(m_node) - cellColumn;
    if (cellStart < 0 || startInCell < 0 || lastInCell < startInCell)
        return std::nullopt;
    const auto inRow = [&row, cellStart](qsizetype unescaped) {
        qsizetype at = cellStart;
        for (; unescaped > 0 && at < row.size(); --unescaped)
            at += isEscapedPipeAt(row, at) ? 2 : 1;
        return at;
    };
    const qsizetype start = inRow(startInCell);
    const qsizetype last = inRow(lastInCell);
    // The row's start may differ from its line's (a tab the content holds
    // as blanks), its end does not.
    if (last >= row.size() || rowStart + start < 0)
        return std::nullopt;
    const qsizetype end = last + (isEscapedPipeAt(row, last) ? 2 : 1);
    return MarkdownSourceRange{{line, int(rowStart + start) + 1}, {line, int(rowStart + end) + 1}};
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
    return textOfUTF8(text);
}

QString MarkdownTree::Node::codeText() const
{
    const char *literal = cmark_node_get_literal(m_node);
    return literal ? textOfUTF8(literal) : QString();
}

} // namespace sarvinel
