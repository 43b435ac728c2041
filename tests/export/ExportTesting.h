#pragma once

// Boards, vault indexes and archives for the export tests.

#include "assembly/BoardTesting.h"
#include "export/ZipArchive.h"
#include "index/VaultIndex.h"
#include "support/TestCards.h"

#include <QDir>
#include <QStringList>
#include <QXmlStreamReader>

namespace sarvinel::testing {

inline VaultIndex indexOf(const QList<ZettelCard> &cards)
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    return buildVaultIndex(sources);
}

// An item referring to the card with this address (and uuid, when given).
inline WritingAssemblyItem cardItem(const QString &id, const QString &zettelID, double y,
                                    std::optional<QString> parent = std::nullopt, qint64 siblingOrder = 0,
                                    std::optional<QString> uuid = std::nullopt)
{
    WritingAssemblyItem item = boardItem(id, 100, y, std::move(parent), siblingOrder);
    item.cardReference = {std::move(uuid), zettelID, QStringLiteral("Snapshot ") + zettelID,
                          zettelID + QStringLiteral("--snapshot.md")};
    return item;
}

// The names of the entries in archive order, "*" marking compressed ones.
inline QString entryNames(const QList<ZipArchiveEntry> &entries)
{
    QStringList names;
    for (const ZipArchiveEntry &entry : entries)
        names.append(entry.stored ? entry.name : entry.name + u'*');
    return names.join(u' ');
}

inline QByteArray entryBytes(const QList<ZipArchiveEntry> &entries, const QString &name)
{
    for (const ZipArchiveEntry &entry : entries) {
        if (entry.name == name)
            return entry.bytes;
    }
    return "<missing>";
}

// Empty when the bytes are well-formed XML, else the parser's complaint.
inline QString xmlError(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

// The entries of the folder (files and folders), sorted, for "nothing left
// behind" checks.
inline QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

} // namespace sarvinel::testing
