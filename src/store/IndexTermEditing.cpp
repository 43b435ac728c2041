#include "store/IndexTermEditing.h"

#include "model/CardKinds.h"
#include "model/FileNameSlug.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "store/IndexEntryFiles.h"
#include "store/IndexEntryStoreError.h"
#include "store/IndexEntryTrash.h"
#include "store/IndexTermResolution.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

namespace sarvinel {

namespace {

const QString idKey = QStringLiteral("id");
const QString createdKey = QStringLiteral("created");
const QString updatedKey = QStringLiteral("updated");

void createIndexFolder(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("IndexTermEditing", "The folder \u201Cindex\u201D couldn\u2019t be created."),
            folder);
    }
}

} // namespace

IndexEntry addZettelToIndexTerm(const QString &term, const ZettelCard &card, const QString &vaultURL,
                                const QDateTime &now)
{
    const QString trimmedTerm = trimmedNonEmptyIndexValue(term, IndexEntryStoreError::Case::emptyTerm);
    const QString zettelID = trimmedNonEmptyIndexValue(card.zettelID, IndexEntryStoreError::Case::emptyCardID);

    // An Index that cannot be read fails the edit: taken as empty, it would
    // give an existing term a second file.
    const QList<IndexEntry> entries = readIndexEntries(vaultURL);
    const QString foldedTerm = foldedIndexTerm(trimmedTerm);
    const IndexEntry *existing = nullptr;
    for (const IndexEntry &entry : entries) {
        if (foldedIndexTerm(entry.title) == foldedTerm) {
            existing = &entry;
            break;
        }
    }

    const QString indexFolder = indexFolderURL(vaultURL);
    createIndexFolder(indexFolder);

    const QString stamp = internetDateTime(now);
    QHash<QString, QString> metadata = existing ? existing->metadata : QHash<QString, QString>();
    if (!metadata.contains(idKey))
        metadata.insert(idKey, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!metadata.contains(createdKey))
        metadata.insert(createdKey, stamp);
    metadata.insert(updatedKey, stamp);

    QList<IndexEntryLink> links = existing ? existing->links : QList<IndexEntryLink>();
    links.removeIf([&](const IndexEntryLink &link) { return caseInsensitiveEqual(link.zettelID, zettelID); });
    links.append({zettelID, card.title});
    sortIndexEntryLinks(links);

    // A new term never takes the name of an existing file, even one the
    // failed read above did not see.
    const QString fileURL = existing ? existing->fileURL : uniqueIndexEntryFileURL(trimmedTerm, indexFolder);
    renderIndexEntryDocument(trimmedTerm, metadata, links, fileURL);
    return readIndexEntry(fileURL);
}

std::optional<IndexEntry> removeZettelFromIndexTerm(const ZettelCard &card, const IndexEntry &entry,
                                                    const QDateTime &now)
{
    QList<IndexEntryLink> links = entry.links;
    links.removeIf([&](const IndexEntryLink &link) { return caseInsensitiveEqual(link.zettelID, card.zettelID); });
    if (links.isEmpty()) {
        coordinatedWrite(entry.fileURL, FileWritingOption::forDeleting,
                         [](const QString &url) { discardIndexEntryFile(url); });
        return std::nullopt;
    }
    QHash<QString, QString> metadata = entry.metadata;
    metadata.insert(updatedKey, internetDateTime(now));
    sortIndexEntryLinks(links);
    renderIndexEntryDocument(entry.title, metadata, links, entry.fileURL);
    return readIndexEntry(entry.fileURL);
}

void refreshIndexEntryLinkTitles(const QString &zettelID, const QString &newTitle, const QString &vaultURL,
                                 const std::optional<QList<IndexEntry>> &entries, const QDateTime &now)
{
    const QString trimmedID = trimmedNonEmptyIndexValue(zettelID, IndexEntryStoreError::Case::emptyCardID);
    const QString title = trimBlanksAndLineEnds(newTitle);
    if (title.isEmpty())
        return;
    const QList<IndexEntry> list = entries ? *entries : readIndexEntries(vaultURL);
    const QString stamp = internetDateTime(now);
    for (const IndexEntry &entry : list) {
        QList<IndexEntryLink> links = entry.links;
        bool changed = false;
        for (IndexEntryLink &link : links) {
            if (caseInsensitiveEqual(link.zettelID, trimmedID) && link.title != title) {
                link.title = title;
                changed = true;
            }
        }
        if (!changed)
            continue;
        QHash<QString, QString> metadata = entry.metadata;
        metadata.insert(updatedKey, stamp);
        renderIndexEntryDocument(entry.title, metadata, links, entry.fileURL);
    }
}

} // namespace sarvinel
