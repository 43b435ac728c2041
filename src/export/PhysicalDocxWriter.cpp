/*
 * Builds one Word document as a package of XML parts and copied pictures. write() hands a callback
 * to writeStagedDocx; the callback puts the parts in a staging folder through writeParts and
 * returns the package paths to include. documentXML has to run before the other parts are made,
 * because laying out the pictures fills the media list from which the copies, content types and
 * relationships are all derived. The styles and settings parts are fixed text and depend on no
 * document data.
 */
#include "export/PhysicalDocxWriter.h"

#include "export/DocxPackage.h"
#include "export/PhysicalImageMedia.h"
#include "model/FileNameSlug.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"
#include "platform/PathNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace sarvinel {

namespace {

// A paragraph that holds nothing but a break. It ends the title page and separates one card from
// the next.
const QString pageBreak = QStringLiteral("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
// Common start of the relationship types. The kind is added at the end, so "styles" gives a type
// ending in "relationships/styles".
const QString relationshipType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

} // namespace

// A compactIndexLines that is set, even to an empty list, selects the index layout, and the items
// are then left out of the document.
PhysicalDocxWriter::PhysicalDocxWriter(QString title, QString subtitle, QList<PhysicalRenderedItem> items,
                                       std::optional<QStringList> compactIndexLines)
    : m_title(std::move(title))
    , m_subtitle(std::move(subtitle))
    , m_items(std::move(items))
    , m_compactIndexLines(std::move(compactIndexLines))
{
}

void PhysicalDocxWriter::write(const QString &destination)
{
    // Runs the whole staging step. The media paths can be listed only after writeParts, since
    // documentXML inside it is what registers the pictures.
    const auto stage = [this](const QString &stagingFolder) {
        writeParts(stagingFolder);
        QStringList entries{
            QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
            QStringLiteral("word/document.xml"),   QStringLiteral("word/_rels/document.xml.rels"),
            QStringLiteral("word/styles.xml"),     QStringLiteral("word/settings.xml"),
        };
        // Each registered picture needs its own entry beside the six fixed parts, so a document
        // with two pictures lists eight paths.
        for (const MediaEntry &entry : std::as_const(m_mediaEntries))
            entries.append(entry.packagePath);
        return entries;
    };
    // Unflushed: an export writes hundreds of documents, which a flush each
    // made 40% slower, and it can be made again after a power cut. The
    // rename still keeps an earlier document whole through a kill or a
    // full disk.
    writeStagedDocx(QStringLiteral("DuduradiduzaPhysicalExport-"), destination, stage,
                    FileReplacement::Durability::unflushed);
}

// Fills the staging folder but makes no package. The document text is made first and written last;
// the steps in between read the media list that making it has filled.
void PhysicalDocxWriter::writeParts(const QString &stagingFolder)
{
    // The folders come first because the parts and pictures below are written into them.
    // word/media is made even for a document with no pictures.
    for (const char *folder : {"_rels", "word/_rels", "word/media"})
        makeStagedFolder(stagingFolder, QLatin1String(folder));
    // Must stay ahead of copyMedia, contentTypesXML and documentRelationshipsXML. If it ran after
    // them, they would work from an empty or earlier media list, and the drawings would name
    // relationships that the package does not declare.
    const QString document = documentXML();
    copyMedia(stagingFolder);
    writeStagedPart(stagingFolder, QStringLiteral("[Content_Types].xml"), contentTypesXML());
    writeStagedPart(stagingFolder, QStringLiteral("_rels/.rels"), docxPackageRelationshipsXML());
    writeStagedPart(stagingFolder, QStringLiteral("word/_rels/document.xml.rels"), documentRelationshipsXML());
    writeStagedPart(stagingFolder, QStringLiteral("word/styles.xml"), physicalDocxStylesXML());
    writeStagedPart(stagingFolder, QStringLiteral("word/settings.xml"), physicalDocxSettingsXML());
    writeStagedPart(stagingFolder, QStringLiteral("word/document.xml"), document);
}

// Lays out the body and, as a side effect, rebuilds the media list in the order the drawings
// appear.
QString PhysicalDocxWriter::documentXML()
{
    // Both are cleared together so that a second call gives the same ids and names as the first.
    // Otherwise, after a run with two pictures, the next would begin at rId12 and find its own
    // earlier names taken.
    m_mediaEntries.clear();
    m_usedMediaNames.clear();
    QStringList lines{
        QString::fromUtf16(docxXMLDeclaration),
        QStringLiteral("<w:document xmlns:w=\"") + QString::fromUtf16(docxMainNamespace)
            + QStringLiteral("\" xmlns:r=\"") + QString::fromUtf16(docxRelationshipsNamespace) + QStringLiteral("\">"),
        QStringLiteral("<w:body>"),
        docxParagraphXML(QStringLiteral("Title"), m_title),
        docxParagraphXML(QStringLiteral("Subtitle"), m_subtitle),
        pageBreak,
    };
    // Whether the list is set decides, not whether it has lines. This branch registers no
    // pictures, so an index document has an empty media list.
    if (m_compactIndexLines) {
        for (const QString &line : std::as_const(*m_compactIndexLines))
            lines.append(docxParagraphXML(QStringLiteral("IndexLine"), line));
    } else {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const PhysicalRenderedItem &item = m_items.at(i);
            // The title page already ends with a break, so the first card gets none; another would
            // leave an empty page. Three cards have two breaks between them.
            if (i > 0)
                lines.append(pageBreak);
            lines.append(docxParagraphXML(QStringLiteral("Heading1"), item.heading));
            for (const QString &line : item.metadataLines)
                lines.append(docxParagraphXML(QStringLiteral("Metadata"), line));
            // No style is named here, so the text takes the style that styles.xml marks as the
            // default, Normal.
            for (const QString &paragraph : item.paragraphs)
                lines.append(docxParagraphXML(std::nullopt, paragraph));
            // The caption goes above its picture. imageParagraphXML also registers the picture, so
            // the order of this loop settles the relationship ids and the numbering of repeated
            // names.
            for (const PhysicalImageAttachment &attachment : item.imageAttachments) {
                lines.append(docxParagraphXML(QStringLiteral("Caption"), attachment.caption));
                lines.append(imageParagraphXML(attachment));
            }
        }
    }
    // WordprocessingML wants the body's section properties as its last child, after all
    // paragraphs.
    lines.append(QString::fromUtf16(docxSectionPropertiesXML));
    lines.append(QStringLiteral("</w:body>"));
    lines.append(QStringLiteral("</w:document>"));
    return lines.join(QLatin1Char('\n'));
}

// Copies what documentXML registered, so it does nothing before that call. The word/media folder
// must already exist in the staging folder.
void PhysicalDocxWriter::copyMedia(const QString &stagingFolder) const
{
    for (const MediaEntry &entry : m_mediaEntries) {
        const QString destination = QDir(stagingFolder).filePath(entry.packagePath);
        // The copy uses the two paths passed to the callback rather than the ones given to the
        // call, so it works on the paths that the coordinated access supplies.
        coordinatedReadWrite(
            entry.sourceURL, destination, FileWritingOption::forReplacing,
            [](const QString &readPath, const QString &writePath) { copyReplacingItem(readPath, writePath); });
    }
}

// Declares each picture extension once, since a package may not declare the same extension twice.
// Three PNG files and one GIF give two picture lines. The type is taken from the first entry of
// each group.
QString PhysicalDocxWriter::contentTypesXML() const
{
    QStringList mediaLines;
    const auto groups = mediaEntriesByExtension(m_mediaEntries);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        mediaLines.append(QStringLiteral("<Default Extension=\"%1\" ContentType=\"%2\"/>")
                              .arg(group.key(), group.value().constFirst().contentType));
    }
    // The lines share their opening text, so this orders them by extension and keeps the output
    // independent of the order of the groups.
    std::sort(mediaLines.begin(), mediaLines.end());
    QStringList lines{
        QString::fromUtf16(docxXMLDeclaration),
        QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"),
        QStringLiteral("<Default Extension=\"rels\" "
                       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"),
        QStringLiteral("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"),
    };
    // Without pictures an empty line takes their place; white space between these elements has no
    // meaning in the XML.
    lines.append(mediaLines.isEmpty() ? QStringList{QString()} : mediaLines);
    lines.append(QStringLiteral("<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                                "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"));
    lines.append(QStringLiteral("<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
                                "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"));
    lines.append(QStringLiteral("<Override PartName=\"/word/settings.xml\" ContentType=\"application/"
                                "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"));
    lines.append(QStringLiteral("</Types>"));
    return lines.join(QLatin1Char('\n'));
}

// Ties the ids used in the document text to the parts they stand for. An id in a drawing must
// match one here exactly, so both come from the same media entry.
QString PhysicalDocxWriter::documentRelationshipsXML() const
{
    // Passing all values in one arg call fills the places in a single pass, so a percent sign
    // inside a value is not taken for another place.
    const auto relationship = [](const QString &id, const QString &kind, const QString &target) {
        return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2%3\" Target=\"%4\"/>")
            .arg(id, relationshipType, kind, target);
    };
    // rId1 and rId2 are fixed. Pictures start at rId10, which keeps the two ranges apart.
    QStringList lines{
        QString::fromUtf16(docxXMLDeclaration),
        QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"),
        relationship(QStringLiteral("rId1"), QStringLiteral("styles"), QStringLiteral("styles.xml")),
        relationship(QStringLiteral("rId2"), QStringLiteral("settings"), QStringLiteral("settings.xml")),
    };
    // Targets are relative to the word folder, so they begin with "media/", while packagePath
    // counts from the package root and begins with "word/media/".
    for (const MediaEntry &entry : m_mediaEntries)
        lines.append(
            relationship(entry.relationshipID, QStringLiteral("image"), QStringLiteral("media/") + entry.name));
    if (m_mediaEntries.isEmpty())
        lines.append(QString());
    lines.append(QStringLiteral("</Relationships>"));
    return lines.join(QLatin1Char('\n'));
}

// Each call registers a new entry, even for a source seen before, so a picture attached twice is
// stored as two parts with different ids.
QString PhysicalDocxWriter::imageParagraphXML(const PhysicalImageAttachment &attachment)
{
    const MediaEntry entry = registerMedia(attachment.sourceURL);
    // The size is in EMU, 914,400 to the inch. It is written twice below, for the space kept in
    // the text and for the picture's own shape, and the two must agree.
    const ImageExtentEMU extent = imageExtentEMU(attachment.sourceURL);
    const QString cx = QString::number(extent.cx);
    const QString cy = QString::number(extent.cy);
    const QString id = QString::number(entry.documentID);
    // The name ends up inside an XML attribute, so it is escaped.
    const QString name = docxEscapedText(entry.name);
    return QStringLiteral(
               "<w:p><w:r><w:drawing>"
               "<wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
               "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
               "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:docPr id=\"%3\" name=\"%4\"/>"
               "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
               "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
               "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
               "<pic:nvPicPr><pic:cNvPr id=\"%3\" name=\"%4\"/><pic:cNvPicPr/></pic:nvPicPr>"
               "<pic:blipFill><a:blip r:embed=\"%5\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
               "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm>"
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
               "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>")
        .arg(cx, cy, id, name, entry.relationshipID);
}

// The count before the append numbers the entry: the first picture gets rId10 and document id 1,
// the third rId12 and 3. Both stay unique as long as entries are only added between two clearings.
PhysicalDocxWriter::MediaEntry PhysicalDocxWriter::registerMedia(const QString &sourceURL)
{
    const qsizetype count = m_mediaEntries.size();
    const QString name = uniqueMediaName(sourceURL);
    MediaEntry entry{QStringLiteral("rId") + QString::number(count + 10),
                     int(count + 1),
                     sourceURL,
                     QStringLiteral("word/media/") + name,
                     name,
                     mediaContentType(sourceURL)};
    m_mediaEntries.append(entry);
    return entry;
}

// The whole name with its extension is compared. If the slug is "map", three PNG sources give
// map.png, map-2.png and map-3.png, while a first map.gif keeps its plain name.
QString PhysicalDocxWriter::uniqueMediaName(const QString &sourceURL)
{
    const QString base = fileNameSlug(lastPathComponent(deletingPathExtension(sourceURL)));
    const QString extension = mediaFileExtension(sourceURL);
    QString name = base + u'.' + extension;
    for (int k = 2; m_usedMediaNames.contains(name); ++k)
        name = base + u'-' + QString::number(k) + u'.' + extension;
    // Reserves the name for later pictures; the set is emptied only when documentXML starts again.
    m_usedMediaNames.insert(name);
    return name;
}

// The style ids here must match those that documentXML names. Font sizes count half points, so 44
// is 22 points; spacing counts twentieths of a point, so 120 is 6 points.
const QString &physicalDocxStylesXML()
{
    // Built on the first call and kept for the life of the program, which is why a reference can
    // be returned and many documents can share the text.
    static const QString text = QStringList{
        QString::fromUtf16(docxXMLDeclaration),
        QStringLiteral("<w:styles xmlns:w=\"") + QString::fromUtf16(docxMainNamespace) + QStringLiteral("\">"),
        QStringLiteral("<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
                       "<w:qFormat/><w:pPr><w:spacing w:after=\"120\"/></w:pPr><w:rPr><w:sz w:val=\"22\"/></w:rPr>"
                       "</w:style>"),
        QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/>"
                       "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"240\"/></w:pPr>"
                       "<w:rPr><w:b/><w:sz w:val=\"44\"/></w:rPr></w:style>"),
        QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Subtitle\"><w:name w:val=\"Subtitle\"/>"
                       "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:rPr><w:color w:val=\"666666\"/>"
                       "<w:sz w:val=\"22\"/></w:rPr></w:style>"),
        QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
                       "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
                       "<w:spacing w:before=\"240\" w:after=\"80\"/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/>"
                       "<w:sz w:val=\"30\"/></w:rPr></w:style>"),
        QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Metadata\"><w:name w:val=\"Metadata\"/>"
                       "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"40\"/></w:pPr><w:rPr>"
                       "<w:color w:val=\"666666\"/><w:sz w:val=\"18\"/></w:rPr></w:style>"),
        QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Caption\"><w:name w:val=\"Caption\"/>"
                       "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:before=\"160\" w:after=\"60\"/>"
                       "</w:pPr><w:rPr><w:i/><w:color w:val=\"666666\"/><w:sz w:val=\"18\"/></w:rPr></w:style>"),
        QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"IndexLine\"><w:name w:val=\"Index Line\"/>"
                       "<w:basedOn w:val=\"Normal\"/><w:qFormat/><w:pPr><w:spacing w:after=\"20\"/></w:pPr><w:rPr>"
                       "<w:sz w:val=\"20\"/></w:rPr></w:style>"),
        QStringLiteral("</w:styles>"),
    }.join(QLatin1Char('\n'));
    return text;
}

// Needs no document data. The part is declared in contentTypesXML and linked as rId2, so removing
// it means changing both of those and the list in write.
QString physicalDocxSettingsXML()
{
    return QStringList{
        QString::fromUtf16(docxXMLDeclaration),
        QStringLiteral("<w:settings xmlns:w=\"") + QString::fromUtf16(docxMainNamespace) + QStringLiteral("\">"),
        QStringLiteral("<w:zoom w:percent=\"100\"/>"),
        QStringLiteral("</w:settings>"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace sarvinel
