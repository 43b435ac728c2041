#pragma once

#include "export/WritingAssemblyExportOutline.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace sarvinel {

// A board as one Word document: the board title, a subtitle with the export
// time, one numbered heading per outline node and the node's body as
// indented paragraphs. Throws WritingAssemblyExportError (emptyBoard) before
// anything is written, or the FileError of the file that failed; after a
// failure no partial document is left and the staging folder is gone.
WritingAssemblyDocxExportResult exportWritingAssemblyDocx(const WritingAssemblyBoard &board, const VaultIndex &index,
                                                          const QString &destination, const QDateTime &exportTime);

// Writes the seven loose parts into the staging folder (made on the way).
void writeWritingAssemblyDocxParts(const QString &boardTitle, const QList<WritingAssemblyExportNode> &nodes,
                                   const QDateTime &exportTime, const QString &stagingFolder);

// The part names in the order they enter the archive.
const QStringList &writingAssemblyDocxEntryNames();

QString writingAssemblyDocxDocumentXML(const QString &boardTitle, const QList<WritingAssemblyExportNode> &nodes,
                                       const QDateTime &exportTime);
QString docxHeadingParagraphXML(const WritingAssemblyExportNode &node);
QStringList docxBodyParagraphTexts(const WritingAssemblyExportNode &node);
QString docxBodyParagraphXML(const QString &text, int depth);

// The constant parts, built once.
const QString &writingAssemblyDocxStylesXML();
const QString &writingAssemblyDocxNumberingXML();
QString docxHeadingStyleXML(int level);
QString docxBodyStyleXML(int level);
QString docxNumberingLevelXML(int level);
QString writingAssemblyDocxContentTypesXML();
QString writingAssemblyDocxDocumentRelationshipsXML();
QString writingAssemblyDocxSettingsXML();

} // namespace sarvinel
