/*
 * Turns metadata, title and body into the text of a card file, and picks names for new and trashed
 * files. The rendering depends on its arguments alone, while the name pickers probe the file
 * system through isNameTaken and return the first free candidate. They reserve nothing: a name is
 * known to be free only at the moment of the probe, so the file should be written soon after.
 */
#include "store/CardDocumentRendering.h"

#include "model/FileNameSlug.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "store/CardStoreErrors.h"
#include "store/SingleLineText.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace sarvinel {

const QStringList &inboxDrawerKeyOrder()
{
    static const QStringList order{"id", "title", "type", "created", "updated", "tags",
                                   "source", "sources", "hub", "links", "legacy"};
    return order;
}

const QStringList &literatureDrawerKeyOrder()
{
    static const QStringList order{"id", "type", "citekey", "title", "created", "updated", "tags", "source", "sources"};
    return order;
}

const QStringList &pendingDrawerKeyOrder()
{
    static const QStringList order{"id", "type", "pending-source-id", "title", "created", "updated", "source-status",
                                   "isbn", "doi", "pmid", "pmcid", "arxiv-id", "url"};
    return order;
}

QString renderCardDocument(const QString &drawerName, const CardMetadata &metadata, const QStringList &keyOrder,
                           const QString &title, const QString &body)
{
    // Presence decides here, not the value: a key with an empty value still reaches
    // drawerEntryLine. With the order id, title, type and metadata holding type, id and two
    // foreign keys, the result is id, type, then the two foreign keys sorted.
    QStringList keys;
    for (const QString &key : keyOrder) {
        if (metadata.contains(key))
            keys.append(key);
    }
    QStringList remaining;
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it) {
        if (!keyOrder.contains(it.key()))
            remaining.append(it.key());
    }
    // QMap hands its keys over in QString's own order; sorting again makes standardLess decide.
    std::sort(remaining.begin(), remaining.end(), [](const QString &a, const QString &b) { return standardLess(a, b); });
    keys.append(remaining);

    QStringList lines;
    lines.reserve(keys.size());
    for (const QString &key : keys)
        lines.append(drawerEntryLine(key, metadata.value(key)));

    // The body comes last and trimmed, so an empty one leaves the text ending in the two line
    // feeds after the title.
    return QLatin1Char(':') + drawerName + QStringLiteral(":\n") + lines.join(QLatin1Char('\n'))
        + QStringLiteral("\n:END:\n\n# ") + singleLineText(title) + QStringLiteral("\n\n")
        + trimBlanksAndLineEnds(body);
}

QString validatedCardTitle(const QString &title)
{
    const QString trimmed = trimBlanksAndLineEnds(title);
    if (trimmed.isEmpty())
        throw CardFileWriteError::emptyTitle();
    return trimmed;
}

QString newCardIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString cardStamp(const QDateTime &moment)
{
    return internetDateTime(moment);
}

bool isNameTaken(const QString &path)
{
    // A broken symbolic link is an item too: writing there would follow it.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString uniqueInboxTimestamp(const QString &folder, const QString &title, const QDateTime &now)
{
    // The slug stays fixed and only the stamp moves: with 18:03:57 and 18:03:58 taken, the stamp
    // of 18:03:59 comes back, which lies ahead of `now`.
    const QString slug = fileNameSlug(title);
    QDateTime moment = now;
    for (;;) {
        const QString stamp = compactTimestamp(moment);
        if (!isNameTaken(appendingPathComponent(folder, stamp + QStringLiteral("--") + slug + QStringLiteral(".md"))))
            return stamp;
        moment = moment.addSecs(1);
    }
}

QString welcomeCardFileURL(const QString &folder, const QString &title)
{
    const QString slug = fileNameSlug(title);
    // Needs 64 bits. Being a plain count, it goes from 19000101000059 to 19000101000060, which no
    // clock would show.
    for (qint64 count = 19000101000000;; ++count) {
        const QString candidate = appendingPathComponent(
            folder, QString::number(count) + QStringLiteral("--") + slug + QStringLiteral(".md"));
        if (!isNameTaken(candidate))
            return candidate;
    }
}

QString uniqueTrashDestination(const QString &fileName, const QString &trashFolder)
{
    const QString first = appendingPathComponent(trashFolder, fileName);
    if (!isNameTaken(first))
        return first;
    // The number goes before the extension: "note.md" becomes "note (1).md". A name already
    // numbered is not parsed, so a taken "note (1).md" becomes "note (1) (1).md".
    const QString extension = pathExtension(fileName);
    const QString stem = deletingPathExtension(fileName);
    for (qint64 n = 1;; ++n) {
        QString name = stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!extension.isEmpty())
            name += QLatin1Char('.') + extension;
        const QString candidate = appendingPathComponent(trashFolder, name);
        if (!isNameTaken(candidate))
            return candidate;
    }
}

QString trashFolderURL(const QString &vaultURL)
{
    return appendingPathComponent(vaultURL, QStringLiteral("trash"));
}

} // namespace sarvinel
