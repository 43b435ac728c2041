/*
 * Turns a writing assembly board into a Word document. The export builds the board's outline, then
 * passes the staging writer a callback that fills the staging folder with the XML parts and
 * returns the entry names for the archive. The main document part is composed here from the
 * outline nodes: title, time stamp, then a heading and body paragraphs for each node. The style
 * and numbering ids in those paragraphs must match the ones the constant parts define.
 */
#include "export/WritingAssemblyDocx.h"

#include "export/DocxPackage.h"


#include <QStringList>

#include <algorithm>

namespace sarvinel {

// These must be the same paths that writeWritingAssemblyDocxParts writes, so a part added there
// needs its name here too. The order differs from the order of writing, which puts
// word/document.xml last.
const QStringList &writingAssemblyDocxEntryNames()
{
    static const QStringList names{
        QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
        QStringLiteral("word/document.xml"),   QStringLiteral("word/_rels/document.xml.rels"),
        QStringLiteral("word/styles.xml"),     QStringLiteral("word/numbering.xml"),
        QStringLiteral("word/settings.xml"),
    };
    return names;
}

WritingAssemblyDocxExportResult exportWritingAssemblyDocx(const WritingAssemblyBoard &board, const VaultIndex &index,
                                                          const QString &destination, const QDateTime &exportTime)
{
    const WritingAssemblyExportOutline outline = buildWritingAssemblyExportOutline(board, index);
    if (outline.nodes.isEmpty())
        throw WritingAssemblyExportError(WritingAssemblyExportError::Case::emptyBoard);
    writeStagedDocx(QStringLiteral("DuduradiduzaDocxExport-"), destination, [&](const QString &stagingFolder) {
        writeWritingAssemblyDocxParts(outline.boardTitle, outline.nodes, exportTime, stagingFolder);
        return writingAssemblyDocxEntryNames();
    });
    return {destination};
}

void writeWritingAssemblyDocxParts(const QString &boardTitle, const QList<WritingAssemblyExportNode> &nodes,
                                   const QDateTime &exportTime, const QString &stagingFolder)
{
    // "word" stands before "word/_rels" so that the parent folder exists when its child is made.
    for (const char *folder : {"_rels", "word", "word/_rels"})
        makeStagedFolder(stagingFolder, QLatin1String(folder));
    const auto write = [&](const char *part, const QString &text) {
        writeStagedPart(stagingFolder, QLatin1String(part), text);
    };
    write("[Content_Types].xml", writingAssemblyDocxContentTypesXML());
    write("_rels/.rels", docxPackageRelationshipsXML());
    write("word/_rels/document.xml.rels", writingAssemblyDocxDocumentRelationshipsXML());
    write("word/styles.xml", writingAssemblyDocxStylesXML());
    write("word/numbering.xml", writingAssemblyDocxNumberingXML());
    write("word/settings.xml", writingAssemblyDocxSettingsXML());
    write("word/document.xml", writingAssemblyDocxDocumentXML(boardTitle, nodes, exportTime));
}

QString writingAssemblyDocxDocumentXML(const QString &boardTitle, const QList<WritingAssemblyExportNode> &nodes,
                                       const QDateTime &exportTime)
{
    QStringList lines{
        QString::fromUtf16(docxXMLDeclaration),
        QStringLiteral("<w:document xmlns:w=\"") + QString::fromUtf16(docxMainNamespace) + QStringLiteral("\" xmlns:r=\"")
            + QString::fromUtf16(docxRelationshipsNamespace) + QStringLiteral("\">"),
        QStringLiteral("<w:body>"),
        docxParagraphXML(QStringLiteral("Title"), boardTitle),
        docxParagraphXML(QStringLiteral("Subtitle"),
                         QStringLiteral("Writing Assembly export - ") + exportTimestamp(exportTime)),
    };
    for (const WritingAssemblyExportNode &node : nodes) {
        lines.append(docxHeadingParagraphXML(node));
        for (const QString &text : docxBodyParagraphTexts(node))
            lines.append(docxBodyParagraphXML(text, node.depth));
    }
    // WordprocessingML wants the section properties as the last child of the body, so paragraphs
    // have to be added before this line.
    lines.append(QString::fromUtf16(docxSectionPropertiesXML));
    lines.append(QStringLiteral("</w:body>"));
    lines.append(QStringLiteral("</w:document>"));
    return lines.join(QLatin1Char('\n'));
}

QString docxHeadingParagraphXML(const WritingAssemblyExportNode &node)
{
    const QString text = node.title() + QStringLiteral(" [") + node.item.cardReference.zettelIDSnapshot
        + QLatin1Char(']');
    // Heading styles run from 1 to 9, list and outline levels from 0 to 8, hence two limits. Depth
    // 0 gives Heading1 at level 0; depth 11 gives Heading9 at level 8.
    const int level = std::min(node.depth + 1, 9);
    const QString listLevel = QString::number(std::min(node.depth, 8));
    // The three values go into one arg call, which replaces the markers in a single pass. With
    // chained calls a title containing "%1" would have that text replaced as well.
    return QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading%1\"/><w:numPr><w:ilvl w:val=\"%2\"/>"
                          "<w:numId w:val=\"1\"/></w:numPr><w:outlineLvl w:val=\"%2\"/></w:pPr>"
                          "<w:r><w:t xml:space=\"preserve\">%3</w:t></w:r></w:p>")
        .arg(QString::number(level), listLevel, docxEscapedText(text));
}

QStringList docxBodyParagraphTexts(const WritingAssemblyExportNode &node)
{
    if (!node.card)
        return {QStringLiteral("Source card missing.")};
    // The outline builder fills readableBody whenever it finds the card; the raw body serves nodes
    // made without it.
    return printedParagraphs(node.readableBody.value_or(node.card->body));
}

QString docxBodyParagraphXML(const QString &text, int depth)
{
    // Three body styles exist, so depths 0, 1 and 2 give AssemblyBody1 to AssemblyBody3. Depth 5
    // stays at 3 and a negative depth counts as 0.
    const int level = std::min(std::max(depth, 0), 2) + 1;
    return docxParagraphXML(QStringLiteral("AssemblyBody") + QString::number(level), text);
}

} // namespace sarvinel
