#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>

namespace sarvinel {

// One entry point of an Index term: a link to a placed Zettel.
struct IndexEntryLink {
    // The Folgezettel address as written in the link.
    QString zettelID;
    // The Zettel's title when the link was written.
    QString title;

    // Links are identified by their address in lower case.
    QString identity() const { return zettelID.toLower(); }

    bool operator==(const IndexEntryLink &) const = default;
};

// One term of the Index, read from its file in the vault's "index" folder.
struct IndexEntry {
    QString id;
    QString title;
    // The drawer's entries, keys as written.
    QHash<QString, QString> metadata;
    QList<IndexEntryLink> links;
    QString fileURL;

    bool operator==(const IndexEntry &) const = default;
};

size_t qHash(const IndexEntryLink &link, size_t seed = 0);
size_t qHash(const IndexEntry &entry, size_t seed = 0);

// Index-entry order: by title in the locale's standard order, a strict weak
// order; the sort is stable.
bool precedesInIndexEntryOrder(const IndexEntry &a, const IndexEntry &b);
void sortIndexEntries(QList<IndexEntry> &entries);

} // namespace sarvinel
