/*
 * Renders a board as a single Org or OPML text and puts it in place of the destination file. Both
 * exports take the same path: build the outline, refuse one without nodes, render the whole text
 * in memory, and only then turn to the file. Org needs just a flat walk over the nodes, as the
 * stars of a heading carry its depth. OPML nests its elements, so a recursive pass rebuilds the
 * tree from the depths of the same flat list. Both formats take a node's note from one helper, but
 * only the OPML text is escaped for XML.
 */
#include "export/WritingAssemblyTextExports.h"

#include "export/DocxPackage.h"
#include "export/XmlText.h"
#include "platform/FileReplacement.h"
#include "platform/TextTrimming.h"

#include <QStringList>

namespace sarvinel {

namespace {

// The check looks at the nodes of the built outline, not at the board itself. Both exports call
// this before any file work, so an empty board throws while the destination is still as it was.
WritingAssemblyExportOutline nonEmptyOutline(const WritingAssemblyBoard &board, const VaultIndex &index)
{
    WritingAssemblyExportOutline outline = buildWritingAssemblyExportOutline(board, index);
    if (outline.nodes.isEmpty())
        throw WritingAssemblyExportError(WritingAssemblyExportError::Case::emptyBoard);
    return outline;
}

void replaceWithText(const QString &destination, const QString &text)
{
    prepareExportDestination(destination);
    replaceFileWith(destination, text.toUtf8());
}

// The body line of a node: the trimmed readable body, "Source card
// missing." without a card, none for a blank body.
std::optional<QString> nodeNote(const WritingAssemblyExportNode &node)
{
    if (!node.card)
        return QStringLiteral("Source card missing.");
    // A card without a readable body counts as one with a blank body: it gets no note, and not the
    // text for a missing card.
    const QString body = trimBlanksAndLineEnds(node.readableBody.value_or(QString()));
    if (body.isEmpty())
        return std::nullopt;
    return body;
}

// For text between tags, where quotes and line breaks may stand as they are; attribute values need
// the stricter opmlAttributeEscaped.
QString opmlTextEscaped(const QString &text)
{
    QString escaped = xmlAllowedText(text);
    // The ampersand has to go first. Done after the others, it would escape their output again and
    // turn "&lt;" into "&amp;lt;".
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped;
}

} // namespace

WritingAssemblyOrgExportResult exportWritingAssemblyOrg(const WritingAssemblyBoard &board, const VaultIndex &index,
                                                        const QString &destination, const QDateTime &exportTime)
{
    const WritingAssemblyExportOutline outline = nonEmptyOutline(board, index);
    replaceWithText(destination, orgOutlineText(outline, exportTime));
    return {destination};
}

QString orgOutlineText(const WritingAssemblyExportOutline &outline, const QDateTime &date)
{
    QStringList blocks{
        QStringLiteral("#+TITLE: ") + singleLineExportTitle(outline.boardTitle),
        QStringLiteral("#+DATE: ") + exportTimestamp(date),
        QStringLiteral("#+PROPERTY: DUDURADIDUZA_BOARD_ID ") + outline.boardID,
        QStringLiteral("#+OPTIONS: toc:t"),
    };
    for (const WritingAssemblyExportNode &node : outline.nodes)
        blocks.append(orgSection(node));
    return blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString orgSection(const WritingAssemblyExportNode &node)
{
    const WritingAssemblyCardReference &reference = node.item.cardReference;
    // Depth 0 gives one star and depth 2 gives three. The lower bound of 1 keeps the line a
    // heading even for a negative depth, as Org knows no heading without a star.
    QStringList lines{
        QString(std::max(node.depth + 1, 1), QLatin1Char('*')) + QLatin1Char(' ') + singleLineExportTitle(node.title())
            + QStringLiteral(" [") + reference.zettelIDSnapshot + QLatin1Char(']'),
        QStringLiteral(":PROPERTIES:"),
        QStringLiteral(":OUTLINE: ") + node.outlineNumberText(),
        QStringLiteral(":ZETTEL_ID: ") + reference.zettelIDSnapshot,
    };
    // The property is left out when there is no UUID, so a reader of the drawer sees an absent key
    // and not an empty value.
    if (reference.cardUUID)
        lines.append(QStringLiteral(":CARD_UUID: ") + *reference.cardUUID);
    lines.append(QStringLiteral(":SOURCE_FILE: ") + reference.fileNameSnapshot);
    lines.append(QStringLiteral(":END:"));
    if (const auto note = nodeNote(node))
        lines.append(*note);
    return lines.join(QLatin1Char('\n'));
}

WritingAssemblyOPMLExportResult exportWritingAssemblyOPML(const WritingAssemblyBoard &board, const VaultIndex &index,
                                                          const QString &destination, const QDateTime &exportTime)
{
    const WritingAssemblyExportOutline outline = nonEmptyOutline(board, index);
    replaceWithText(destination, opmlOutlineText(outline.boardTitle, outline.nodes, exportTime));
    return {destination};
}

QString opmlOutlineText(const QString &boardTitle, const QList<WritingAssemblyExportNode> &nodes, const QDateTime &date)
{
    QStringList lines{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<opml version=\"2.0\">"),
        QStringLiteral("  <head>"),
        QStringLiteral("    <title>") + opmlTextEscaped(boardTitle) + QStringLiteral("</title>"),
        QStringLiteral("    <dateCreated>") + opmlTextEscaped(exportTimestamp(date)) + QStringLiteral("</dateCreated>"),
        QStringLiteral("    <ownerName>Duduradiduza Writing Assembly</ownerName>"),
        QStringLiteral("    <expansionState></expansionState>"),
        QStringLiteral("  </head>"),
        QStringLiteral("  <body>"),
    };
    // One cursor is shared by the whole recursion. The parent depth of -1 lies below depth 0, so
    // the outermost call does not stop at a top-level node and goes on to the end of the list.
    qsizetype cursor = 0;
    lines.append(opmlOutlineElements(nodes, cursor, -1, QStringLiteral("    ")));
    lines.append(QStringLiteral("  </body>"));
    lines.append(QStringLiteral("</opml>"));
    return lines.join(QLatin1Char('\n'));
}

// Each call takes the nodes deeper than its parent and hands the ones below each of them to a
// nested call. With depths 0, 1, 1, 0 the outer call takes the first node, the nested call takes
// the two at depth 1 and stops at the last, and the outer call goes on with that one as a sibling
// of the first.
QStringList opmlOutlineElements(const QList<WritingAssemblyExportNode> &nodes, qsizetype &cursor, int parentDepth,
                                const QString &indent)
{
    QStringList elements;
    while (cursor < nodes.size()) {
        const WritingAssemblyExportNode &node = nodes.at(cursor);
        // Any greater depth counts as a child, not just the next one: after depth 0, a node at
        // depth 2 still lands directly below it, and a following node at depth 1 becomes its
        // sibling.
        if (node.depth <= parentDepth)
            break;
        // The step comes before the recursion so that the nested call starts at the following
        // node. Otherwise it would meet this same node, find it no deeper than its parent, and
        // return without children.
        ++cursor;
        const QStringList children = opmlOutlineElements(nodes, cursor, node.depth, indent + QStringLiteral("  "));
        elements.append(opmlOutlineElement(node, children, indent));
    }
    return elements;
}

// The children come as finished text that already has its deeper indent, so this indent goes only
// before the element's own start and end tags.
QString opmlOutlineElement(const WritingAssemblyExportNode &node, const QStringList &children, const QString &indent)
{
    const WritingAssemblyCardReference &reference = node.item.cardReference;
    const QString title = singleLineExportTitle(node.title());
    QList<std::pair<const char *, QString>> attributes{
        {"text", title + QStringLiteral(" [") + reference.zettelIDSnapshot + QLatin1Char(']')},
        {"title", title},
        {"type", QStringLiteral("duduradiduza-card")},
        {"outline", node.outlineNumberText()},
        {"zettelID", reference.zettelIDSnapshot},
        {"sourceFile", reference.fileNameSnapshot},
    };
    // Optional attributes are added only when they have a value; the order of this list is the
    // order in the file.
    if (reference.cardUUID)
        attributes.append({"cardUUID", *reference.cardUUID});
    if (const auto note = nodeNote(node))
        attributes.append({"_note", *note});

    QStringList written;
    for (const auto &[name, value] : attributes)
        written.append(QLatin1String(name) + QStringLiteral("=\"") + opmlAttributeEscaped(value) + QLatin1Char('"'));
    const QString start = indent + QStringLiteral("<outline ") + written.join(QLatin1Char(' '));
    // A leaf closes itself; an element with children gets a separate end tag on its own line.
    if (children.isEmpty())
        return start + QStringLiteral("/>");
    return start + QStringLiteral(">\n") + children.join(QLatin1Char('\n')) + QLatin1Char('\n') + indent
        + QStringLiteral("</outline>");
}

QString opmlAttributeEscaped(const QString &text)
{
    QString escaped = text;
    // As in element text, the ampersand goes first, so that the entities and character references
    // written below stay intact.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    // The pair has to be replaced before the single characters, or one Windows line end would
    // become two breaks. A lone carriage return also ends up as a line feed.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("&#10;"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("&#10;"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("&#10;"));
    // A reader turns a tab written as it is in an attribute into a blank.
    escaped.replace(QLatin1Char('\t'), QStringLiteral("&#9;"));
    return xmlAllowedText(escaped);
}

} // namespace sarvinel
