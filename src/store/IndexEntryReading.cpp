/*
 * Reads Index entry files into entries, singly or for the whole Index folder, and clears away
 * leftovers of interrupted rewrites. An entry takes its metadata and id from the drawer, its title
 * from the heading and its links from the card links in the body. The coordinated readers only
 * wrap the plain ones, which do the parsing.
 */
#include "store/IndexEntryFiles.h"

#include "model/CardDocumentScan.h"
#include "model/ParsedCardDocument.h"
#include "model/ZettelMarkdownProfile.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileReplacement.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "platform/Utf8File.h"

#include <QFileInfo>

#include <algorithm>

namespace sarvinel {

IndexEntry parseIndexEntryFile(const QString &readURL, const std::optional<QString> &displayURL)
{
    const QString text = readUTF8Text(readURL);
    const DrawerDocument document = parseDrawerDocument(text, readURL, u"INDEX");
    // Taken from the path that is read, even when a display path is given, and used for a missing
    // title or a missing id.
    const QString fileStem = deletingPathExtension(lastPathComponent(readURL));

    IndexEntry entry;
    for (auto field = document.metadata.cbegin(); field != document.metadata.cend(); ++field)
        entry.metadata.insert(field.key(), field.value());
    entry.title = titleFromHeading(document.rawBody).value_or(fileStem);
    const auto id = document.metadata.constFind(QStringLiteral("id"));
    // A present but empty id stays empty: it does not fall back to the name.
    entry.id = id != document.metadata.cend() ? trimBlanksAndLineEnds(*id) : fileStem;
    const ZettelMarkdownProfile::Document body = ZettelMarkdownProfile::parse(document.rawBody);
    for (const CardLinkReference &link : body.references.cardLinks)
        entry.links.append({link.targetZettelID, link.displayLabel()});
    entry.fileURL = displayURL.value_or(readURL);
    return entry;
}

QList<IndexEntry> loadIndexEntries(const QString &vaultURL)
{
    const QString folder = indexFolderURL(vaultURL);
    if (!QFileInfo::exists(folder))
        return {};
    QList<IndexEntry> entries;
    for (const QString &file : enumerateMarkdownFiles(folder)) {
        // The try block sits inside the loop, so an unreadable file costs only its own entry and
        // the rest still load.
        try {
            entries.append(parseIndexEntryFile(file));
        } catch (const FileReadError &) {
            // An unreadable entry is left out; the health check reports it.
        }
    }
    // Files with equal titles stay in the order they were enumerated. That matters when a Zettel
    // is added to a term: the first entry with a matching title is the one extended.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const IndexEntry &a, const IndexEntry &b) { return standardLess(a.title, b.title); });
    return entries;
}

void removeAbandonedIndexEntryWrites(const QString &vaultURL)
{
    const QString folder = indexFolderURL(vaultURL);
    if (QFileInfo::exists(folder))
        removeAbandonedReplacementFiles(folder, FolderDepth::folderAndBelow);
}

IndexEntry readIndexEntry(const QString &fileURL)
{
    // The text is read from the url the coordination hands over, but the entry records fileURL, so
    // a later rewrite goes to the path the caller knows.
    return coordinatedRead(fileURL, [&](const QString &url) { return parseIndexEntryFile(url, fileURL); });
}

QList<IndexEntry> readIndexEntries(const QString &vaultURL)
{
    return coordinatedRead(vaultURL, [](const QString &url) { return loadIndexEntries(url); });
}

} // namespace sarvinel
