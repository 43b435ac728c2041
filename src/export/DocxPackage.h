#pragma once

#include "platform/FileReplacement.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace sarvinel {

// Pieces shared by the Word writers: text escaping, plain paragraphs, the
// staging folder of loose parts and its packing into a .docx file.

inline constexpr char16_t docxXMLDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
inline constexpr char16_t docxMainNamespace[] = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr char16_t docxRelationshipsNamespace[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// One section, US Letter with one-inch margins: the last element of a body.
inline constexpr char16_t docxSectionPropertiesXML[] =
    u"<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
    u"w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";

// "&", "<", ">", the double quote and "'" as entities (the ampersand first),
// and characters XML does not allow dropped.
QString docxEscapedText(QStringView text);

// "_rels/.rels": the package's one relationship, to "word/document.xml".
QString docxPackageRelationshipsXML();

// One paragraph of one run, with a paragraph style when given.
QString docxParagraphXML(const std::optional<QString> &style, QStringView text);

// A body cut into printed paragraphs: lines (at CR LF, CR or LF) trimmed,
// consecutive non-empty lines joined by one blank, blank lines ending a
// paragraph; "No body text." when nothing is left.
QStringList printedParagraphs(QString body);

// A fresh, not yet created folder in the temporary directory, named by the
// prefix, this process's id and an upper-case UUID. Staging folders that a
// crashed export left there (the process of their name is gone, or of an
// older naming and a day old) are removed first.
QString exportStagingFolderPath(const QString &prefix);
// Removes the staging folder and all in it; failures are ignored.
void removeExportStagingFolder(const QString &folder);
// Whether a folder of the temporary directory is a staging folder that an
// export which is no longer running left behind.
bool isAbandonedExportStagingFolder(const QFileInfo &folder);

// Removes the staging folder when it goes out of scope.
class ExportStagingFolder final {
public:
    explicit ExportStagingFolder(const QString &prefix) : m_path(exportStagingFolderPath(prefix)) {}
    ~ExportStagingFolder() { removeExportStagingFolder(m_path); }
    ExportStagingFolder(const ExportStagingFolder &) = delete;
    ExportStagingFolder &operator=(const ExportStagingFolder &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Makes the folder inside the staging folder (and the staging folder itself)
// when missing.
void makeStagedFolder(const QString &stagingFolder, const QString &relativePath);
// Writes a new part inside the staging folder as UTF-8.
void writeStagedPart(const QString &stagingFolder, const QString &relativePath, const QString &text);

// Refuses a folder at the destination (FileError), before anything is
// written, and removes the replacement files an export killed in its last
// step left beside it. A file or link there stays until the new export
// takes its place.
void prepareExportDestination(const QString &destination);

// Copies a regular file to the destination, replacing a file or link there
// (never a folder, and never writing through the link); the earlier file
// stays until the copy is complete. A source that is no regular file is
// refused.
void copyReplacingItem(const QString &source, const QString &destination);

// Writes a Word package to the destination: `stage` writes its parts into
// a fresh staging folder of the temporary directory (named by `prefix`) and
// gives the entry names in archive order; they are packed and put in place
// of a file at the destination, and the staging folder goes. A failure in
// the temporary directory (full, say) is told as the destination's, with
// the system's cause: the user knows that file, not the parts.
void writeStagedDocx(const QString &prefix, const QString &destination,
                     const std::function<QStringList(const QString &stagingFolder)> &stage,
                     FileReplacement::Durability durability = FileReplacement::Durability::flushed);

// Packs the staged entries, in the given order and stored uncompressed, into
// an archive in the staging folder and puts it in place of a file at the
// destination (flushed to the disk first unless told otherwise). After a
// failure the destination is as it was and nothing is left beside it.
void packStagedDocx(const QString &stagingFolder, const QStringList &entryNames, const QString &destination,
                    FileReplacement::Durability durability = FileReplacement::Durability::flushed);

} // namespace sarvinel
