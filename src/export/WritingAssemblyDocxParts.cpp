// The constant parts of the Word outline: package plumbing, styles and the
// multilevel numbering that numbers the headings.

#include "export/DocxPackage.h"
#include "export/WritingAssemblyDocx.h"

#include <QStringList>

#include <algorithm>

namespace sarvinel {

namespace {

// Opens each XML part built in this file; it has to be the first line of the part, as XML allows
// nothing before its declaration.
const QString declaration = QString::fromUtf16(docxXMLDeclaration);

// Puts line feeds between the lines and none after the last.
QString joinedLines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Takes a level from 1 to 9. The outline level in the style counts from 0, so Heading1 carries 0.
// Sizes are in half-points and shrink by 2 a level down to 24: level 1 gives 34 (17 pt), level 5
// gives 26, and levels 6 to 9 stay at 24 (12 pt). keepNext holds a heading on the same page as the
// paragraph after it.
QString docxHeadingStyleXML(int level)
{
    const QString n = QString::number(level);
    return QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Heading%1\"><w:name w:val=\"heading %1\"/>"
                          "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
                          "<w:spacing w:before=\"240\" w:after=\"80\"/><w:outlineLvl w:val=\"%2\"/></w:pPr>"
                          "<w:rPr><w:b/><w:sz w:val=\"%3\"/></w:rPr></w:style>")
        .arg(n, QString::number(level - 1), QString::number(std::max(36 - 2 * level, 24)));
}

// The style id is the one docxBodyParagraphXML puts together from the node's depth, so both must
// change together. The next style is the style itself, which keeps a new paragraph typed after a
// body paragraph at the same indent.
QString docxBodyStyleXML(int level)
{
    // The indent is in twentieths of a point: level 1 gives 360 (a quarter inch), level 2 gives
    // 720, level 3 and above 1080.
    const int indent = 360 + 360 * std::min(std::max(level - 1, 0), 2);
    return QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"AssemblyBody%1\">"
                          "<w:name w:val=\"Assembly Body %1\"/><w:basedOn w:val=\"Normal\"/>"
                          "<w:next w:val=\"AssemblyBody%1\"/><w:pPr><w:spacing w:after=\"80\"/>"
                          "<w:ind w:left=\"%2\"/></w:pPr></w:style>")
        .arg(QString::number(level), QString::number(indent));
}

// Takes a level from 0 to 8 and ties it to the heading style one higher, so that level 0 numbers
// Heading1.
QString docxNumberingLevelXML(int level)
{
    QStringList placeholders;
    // In a level's text, Word replaces "%n" with the current number of the nth level. Level 2
    // therefore gets "%1.%2.%3", which shows as "2.1.3".
    for (int i = 1; i <= level + 1; ++i)
        placeholders.append(QStringLiteral("%") + QString::number(i));
    // The same steps as the body styles: levels 0, 1 and 2 give 360, 720 and 1080, and deeper
    // levels stay at 1080. A node's text thus lines up with its heading.
    const int indent = 360 + 360 * std::min(level, 2);
    // The inserted level text itself holds "%1", "%2" and so on. One arg call with four values
    // leaves them alone; chained calls would take them for markers and spoil the numbering.
    return QStringLiteral("<w:lvl w:ilvl=\"%1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                          "<w:pStyle w:val=\"Heading%2\"/><w:lvlText w:val=\"%3\"/><w:lvlJc w:val=\"left\"/>"
                          "<w:pPr><w:ind w:left=\"%4\" w:hanging=\"360\"/></w:pPr></w:lvl>")
        .arg(QString::number(level), QString::number(level + 1), placeholders.join(QLatin1Char('.')),
             QString::number(indent));
}

// The text is put together on the first call and kept for the life of the program, so the returned
// reference stays valid. Normal is the default paragraph style and the base of the others.
const QString &writingAssemblyDocxStylesXML()
{
    static const QString text = [] {
        QStringList lines{
            declaration,
            QStringLiteral("<w:styles xmlns:w=\"") + QString::fromUtf16(docxMainNamespace) + QStringLiteral("\">"),
            QStringLiteral("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                           "<w:name w:val=\"Normal\"/><w:qFormat/></w:style>"),
            QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/>"
                           "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"240\"/></w:pPr>"
                           "<w:rPr><w:b/><w:sz w:val=\"52\"/></w:rPr></w:style>"),
            QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Subtitle\"><w:name w:val=\"Subtitle\"/>"
                           "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:rPr><w:color w:val=\"666666\"/>"
                           "<w:sz w:val=\"22\"/></w:rPr></w:style>"),
        };
        // Nine headings and three body styles match the limits in docxHeadingParagraphXML and
        // docxBodyParagraphXML. Raising a limit there without adding a style here would leave
        // paragraphs naming an undefined style.
        for (int n = 1; n <= 9; ++n)
            lines.append(docxHeadingStyleXML(n));
        for (int n = 1; n <= 3; ++n)
            lines.append(docxBodyStyleXML(n));
        lines.append(QStringLiteral("</w:styles>"));
        return joinedLines(lines);
    }();
    return text;
}

// One multilevel list numbers the whole document, because the heading paragraphs all refer to the
// same list instance. Word works out the shown numbers from the levels; the outline numbers held
// in the nodes are not written into the document.
const QString &writingAssemblyDocxNumberingXML()
{
    static const QString text = [] {
        QStringList lines{
            declaration,
            QStringLiteral("<w:numbering xmlns:w=\"") + QString::fromUtf16(docxMainNamespace) + QStringLiteral("\">"),
            QStringLiteral("<w:abstractNum w:abstractNumId=\"1\">"),
            QStringLiteral("<w:multiLevelType w:val=\"multilevel\"/>"),
        };
        for (int i = 0; i <= 8; ++i)
            lines.append(docxNumberingLevelXML(i));
        lines.append(QStringLiteral("</w:abstractNum>"));
        // The instance that heading paragraphs name by numId 1. The schema wants w:num elements
        // after the abstract definitions they point to.
        lines.append(QStringLiteral("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"));
        lines.append(QStringLiteral("</w:numbering>"));
        return joinedLines(lines);
    }();
    return text;
}

// The two defaults cover files by extension, and the overrides give the four parts in "word" their
// specific types. Part names here start with "/", unlike the archive entry names. A new part of a
// special type needs an override here and a relationship in the document's relationships.
QString writingAssemblyDocxContentTypesXML()
{
    return joinedLines({
        declaration,
        QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"),
        QStringLiteral("<Default Extension=\"rels\" "
                       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"),
        QStringLiteral("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"),
        QStringLiteral("<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"),
        QStringLiteral("<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"),
        QStringLiteral("<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"),
        QStringLiteral("<Override PartName=\"/word/settings.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"),
        QStringLiteral("</Types>"),
    });
}

// The package's entry point: a reader follows this relationship from the root to find the main
// document, so the target is relative to the package root.
QString docxPackageRelationshipsXML()
{
    return joinedLines({
        declaration,
        QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"),
        QStringLiteral("<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                       "Target=\"word/document.xml\"/>"),
        QStringLiteral("</Relationships>"),
    });
}

// Links the main document to its styles, numbering and settings. Targets are relative to the
// "word" folder, hence "styles.xml" and not "word/styles.xml".
QString writingAssemblyDocxDocumentRelationshipsXML()
{
    const QString type = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    const auto relationship = [&](const char *id, const char *kind, const char *target) {
        // "%2%3" joins the common type address and the kind, so "styles" gives an address ending
        // in "/relationships/styles".
        return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2%3\" Target=\"%4\"/>")
            .arg(QLatin1String(id), type, QLatin1String(kind), QLatin1String(target));
    };
    return joinedLines({
        declaration,
        QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"),
        relationship("rId1", "styles", "styles.xml"),
        relationship("rId2", "numbering", "numbering.xml"),
        relationship("rId3", "settings", "settings.xml"),
        QStringLiteral("</Relationships>"),
    });
}

// Asks Word to open the document in outline view at 100 percent zoom. The schema fixes the order
// of settings, with the view before the zoom.
QString writingAssemblyDocxSettingsXML()
{
    return joinedLines({
        declaration,
        QStringLiteral("<w:settings xmlns:w=\"") + QString::fromUtf16(docxMainNamespace) + QStringLiteral("\">"),
        QStringLiteral("<w:view w:val=\"outline\"/>"),
        QStringLiteral("<w:zoom w:percent=\"100\"/>"),
        QStringLiteral("</w:settings>"),
    });
}

} // namespace sarvinel
