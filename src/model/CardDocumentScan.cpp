#include "model/CardDocumentScan.h"

#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/UndecodableNames.h"
#include "platform/Utf8File.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace sarvinel {

namespace {

// Symbolic links count as neither folder nor file: the walk never leaves
// the vault through a link.
void collectMarkdownFiles(const QString &folder, const std::function<void(const QString &)> &found)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString path = appendingPathComponent(folder, entry.fileName());
        if (entry.isDir()) {
            if (entry.fileName() != u"trash")
                collectMarkdownFiles(path, found);
            continue;
        }
        if (entry.isFile() && pathExtension(entry.fileName()).toLower() == u"md")
            found(path);
    }
    // A card file whose name is not UTF-8 cannot be read, but it must not
    // vanish unreported: it is listed under its shown name, its read fails
    // and the load reports it as undecodable.
    for (const UndecodableEntry &entry : undecodableEntries(folder)) {
        if (!entry.isRegularFile || entry.displayName.startsWith(u'.')
            || pathExtension(entry.displayName).toLower() != u"md")
            continue;
        const QString path = appendingPathComponent(folder, entry.displayName);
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

void forEachMarkdownFile(const QString &folderURL, const std::function<void(const QString &)> &found)
{
    if (QFileInfo(folderURL).isDir())
        collectMarkdownFiles(folderURL, found);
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
