#pragma once

#include "model/ParsedCardDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sarvinel {

// The vault's "cards" folder when it exists and is a folder, else the vault
// folder itself.
QString cardsRootURL(const QString &vaultURL);

// Every Markdown file (extension "md" in any case) below `folderURL`,
// skipping hidden entries, symbolic links and every folder named exactly
// "trash", sorted by path with the standard comparison (9 before 10).
// A file whose name is not valid UTF-8 is listed under its name as shown
// (invalid bytes as U+FFFD): it cannot be read, so a scan reports it as
// undecodable. Empty when the folder cannot be listed.
QStringList enumerateMarkdownFiles(const QString &folderURL);
// The same files, each handed to `found` as the walk meets it, unsorted: a
// load starts reading the first while the walk goes on. The hidden files
// the walk passes whose names end in ".replacing", as a replacement that
// never finished names its file, go to `replacementFound` (when given), so
// that a load can clear them without listing the folders again.
void forEachMarkdownFile(const QString &folderURL, const std::function<void(const QString &)> &found,
                         const std::function<void(const QString &)> &replacementFound = {});
// The order enumerateMarkdownFiles sorts the files in.
bool precedesInCardFileOrder(const QString &a, const QString &b);

// What a scan of a vault's card files found: every Markdown file, the
// documents of the readable ones (in the same order) and the files that
// could not be read or are not valid UTF-8.
struct CardDocumentScan {
    QStringList cardURLs;
    QList<ParsedCardDocument> documents;
    QStringList undecodableURLs;

    bool operator==(const CardDocumentScan &) const = default;
};

// Reads every card file of a vault, without file coordination. Every
// readable file yields a document, whatever its drawer says.
CardDocumentScan scanCardDocuments(const QString &vaultURL);

// Scans the vault at `folderToScan` (the URL a file coordinator hands over)
// and records each document under `baseURL` (the vault's own URL) instead.
QList<ParsedCardDocument> scanCardDocumentsInFolder(const QString &folderToScan, const QString &baseURL);

} // namespace sarvinel
