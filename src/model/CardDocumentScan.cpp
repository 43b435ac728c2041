#include "model/CardDocumentScan.h"

#include "platform/FolderEntries.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/Utf8File.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>


namespace sarvinel {

namespace {

bool isMarkdownFileName(const QString &name)
{
    return pathExtension(name).toLower() == u"md";
}

// The walk reads each folder once with the system's own listing, which
// tells most entries' kinds without a status call per entry: a load lists
// every card folder before it can finish.
// Symbolic links count as neither folder nor file: the walk never leaves
// the vault through a link. Hidden entries (a leading ".") are skipped,
// but for the names of unfinished replacements, told to `replacementFound`.
void collectMarkdownFiles(const QString &folder, const std::function<void(const QString &)> &found,
                          const std::function<void(const QString &)> &replacementFound)
{
    QStringList undecodableFiles;
    forEachFolderEntry(folder, [&](QByteArrayView rawName, FolderEntryKind kind) {
        if (rawName.startsWith('.')) {
            if (replacementFound && kind == FolderEntryKind::file && rawName.endsWith(".replacing"))
                replacementFound(appendingPathComponent(folder, QFile::decodeName(rawName.toByteArray())));
            return;
        }
        if (kind != FolderEntryKind::file && kind != FolderEntryKind::folder)
            return;
        const bool ascii = std::all_of(rawName.begin(), rawName.end(), [](char c) { return uchar(c) < 0x80; });
        const std::optional<QString> name
            = ascii ? std::optional<QString>(QString::fromLatin1(rawName)) : decodeStrictUTF8(rawName.toByteArray());
        if (!name) {
            // A card file whose name is not UTF-8 cannot be read, but it
            // must not vanish unreported: it is listed under its shown name,
            // its read fails and the load reports it as undecodable. Folders
            // so named are not entered.
            const QString shown = QString::fromUtf8(rawName);
            if (kind == FolderEntryKind::file && !shown.startsWith(u'.') && isMarkdownFileName(shown))
                undecodableFiles.append(appendingPathComponent(folder, shown));
            return;
        }
        const QString path = appendingPathComponent(folder, *name);
        if (kind == FolderEntryKind::folder) {
            if (*name != u"trash")
                collectMarkdownFiles(path, found, replacementFound);
        } else if (isMarkdownFileName(*name)) {
            found(path);
        }
    });
    for (const QString &path : std::as_const(undecodableFiles)) {
        // A file whose name is exactly the shown name is listed already.
        if (!QFileInfo::exists(path))
            found(path);
    }
}

QStringList pathComponents(const QString &path)
{
    return standardizedPath(path).split(u'/', Qt::SkipEmptyParts);
}

} // namespace

QString cardsRootURL(const QString &vaultURL)
{
    const QString cards = appendingPathComponent(vaultURL, u"cards");
    return QFileInfo(cards).isDir() ? cards : vaultURL;
}

void forEachMarkdownFile(const QString &folderURL, const std::function<void(const QString &)> &found,
                         const std::function<void(const QString &)> &replacementFound)
{
    if (QFileInfo(folderURL).isDir())
        collectMarkdownFiles(folderURL, found, replacementFound);
}

bool precedesInCardFileOrder(const QString &a, const QString &b)
{
    return standardCompare(a, b) < 0;
}

QStringList enumerateMarkdownFiles(const QString &folderURL)
{
    QStringList found;
    forEachMarkdownFile(folderURL, [&found](const QString &path) { found.append(path); });
    std::stable_sort(found.begin(), found.end(), precedesInCardFileOrder);
    return found;
}

CardDocumentScan scanCardDocuments(const QString &vaultURL)
{
    CardDocumentScan scan;
    scan.cardURLs = enumerateMarkdownFiles(cardsRootURL(vaultURL));
    for (const QString &url : std::as_const(scan.cardURLs)) {
        try {
            scan.documents.append(ParsedCardDocument::fromContentsOf(url));
        } catch (const FileReadError &) {
            // Reported by the vault index as undecodable; the file is left alone.
            scan.undecodableURLs.append(url);
        }
    }
    return scan;
}

QList<ParsedCardDocument> scanCardDocumentsInFolder(const QString &folderToScan, const QString &baseURL)
{
    const QStringList scannedComponents = pathComponents(folderToScan);
    QList<ParsedCardDocument> documents = scanCardDocuments(folderToScan).documents;
    for (ParsedCardDocument &document : documents) {
        const QStringList components = pathComponents(document.fileURL);
        if (components.size() < scannedComponents.size()
            || components.mid(0, scannedComponents.size()) != scannedComponents)
            continue;
        QString url = baseURL;
        for (qsizetype i = scannedComponents.size(); i < components.size(); ++i)
            url = appendingPathComponent(url, components.at(i));
        document.fileURL = url;
    }
    return documents;
}

} // namespace sarvinel
