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
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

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

// The entry as its file holds it now, or nothing when the file is gone.
// Another program (a sync service, a second editor) may have changed the
// file since the window read it: an edit applied to the window's copy
// would write that change away.
std::optional<IndexEntry> currentEntry(const QString &fileURL)
{
    if (!QFileInfo::exists(fileURL))
        return std::nullopt;
    return readIndexEntry(fileURL);
}

bool linksTo(const IndexEntry &entry, const QString &zettelID)
{
    return std::any_of(entry.links.cbegin(), entry.links.cend(),
        [&](const IndexEntryLink &link) { return caseInsensitiveEqual(link.zettelID, zettelID); });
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
    // The entry points another program added since the entry was read are
    // kept, and a term it removed is not written again.
    const std::optional<IndexEntry> current = currentEntry(entry.fileURL);
    if (!current)
        return std::nullopt;
    QList<IndexEntryLink> links = current->links;
    links.removeIf([&](const IndexEntryLink &link) { return caseInsensitiveEqual(link.zettelID, card.zettelID); });
    if (links.isEmpty()) {
        coordinatedWrite(current->fileURL, FileWritingOption::forDeleting, [](const QString &url) {
            refuseUnclosedIndexDrawer(url);
            discardIndexEntryFile(url);
        });
        return std::nullopt;
    }
    QHash<QString, QString> metadata = current->metadata;
    metadata.insert(updatedKey, internetDateTime(now));
    sortIndexEntryLinks(links);
    renderIndexEntryDocument(current->title, metadata, links, current->fileURL);
    return readIndexEntry(current->fileURL);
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
    for (const IndexEntry &listed : list) {
        if (!linksTo(listed, trimmedID))
            continue;
        // A given entry may be older than its file: the change goes into
        // the file as it is now.
        const std::optional<IndexEntry> current = entries ? currentEntry(listed.fileURL) : listed;
        if (!current)
            continue;
        const IndexEntry &entry = *current;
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
