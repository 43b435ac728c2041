#pragma once

#include "export/WritingAssemblyExportOutline.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace sarvinel {

// The single-file text exports of a board: an Org outline and an OPML 2.0
// outline. Each throws WritingAssemblyExportError (emptyBoard) before the
// destination is touched, refuses a destination that is a folder, and puts
// the new file in place of one there in one rename (a link there is
// replaced, never written through), so a failed export leaves it whole.

WritingAssemblyOrgExportResult exportWritingAssemblyOrg(const WritingAssemblyBoard &board, const VaultIndex &index,
                                                        const QString &destination,
                                                        const QDateTime &exportTime = QDateTime::currentDateTimeUtc());
// The Org document: four header keywords, then one section per node, blocks
// separated by blank lines, one final line feed.
QString orgOutlineText(const WritingAssemblyExportOutline &outline, const QDateTime &date);
// One node's heading, property drawer and body, without a final line feed.
QString orgSection(const WritingAssemblyExportNode &node);

WritingAssemblyOPMLExportResult
exportWritingAssemblyOPML(const WritingAssemblyBoard &board, const VaultIndex &index, const QString &destination,
                          const QDateTime &exportTime = QDateTime::currentDateTimeUtc());
// The OPML document, without a final line feed.
QString opmlOutlineText(const QString &boardTitle, const QList<WritingAssemblyExportNode> &nodes,
                        const QDateTime &date);
// The elements of one level below `parentDepth`, starting at `cursor` and
// leaving it after the last node of the level (and of its subtrees).
QStringList opmlOutlineElements(const QList<WritingAssemblyExportNode> &nodes, qsizetype &cursor, int parentDepth,
                                const QString &indent);
QString opmlOutlineElement(const WritingAssemblyExportNode &node, const QStringList &children, const QString &indent);
// The five entities, line breaks as "&#10;", and characters XML does not
// allow dropped.
QString opmlAttributeEscaped(const QString &text);

} // namespace sarvinel
