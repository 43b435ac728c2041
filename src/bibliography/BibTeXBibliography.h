#pragma once

#include "bibliography/BibTeXEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel {

// An entry prepared for matching: every text lower-cased once per load
// (locale-independent, diacritics kept).
struct BibTeXSearchRecord {
    BibTeXEntry entry;
    QString key;
    QString searchText;
    std::optional<QString> creator;
    QString displayTitle;
    // The place of the entry's display title (in its own case) among all
    // the bibliography's titles in standard order; equal titles share one.
    qsizetype titleRank = 0;

    bool operator==(const BibTeXSearchRecord &) const = default;
};

struct BibTeXSearchMatch {
    BibTeXEntry entry;
    int score = 0;

    bool operator==(const BibTeXSearchMatch &) const = default;
};

// The loaded bibliography of a vault: an immutable value whose entries are
// kept in bibliography order, each with its search record.
struct BibTeXBibliography {
    std::optional<QString> fileURL;            // absent in the empty bibliography
    QHash<QString, BibTeXEntry> entriesByKey;  // lower-cased citation key to entry
    QList<BibTeXEntry> sortedEntries;          // bibliography order
    QList<BibTeXSearchRecord> searchRecords;   // one per sorted entry, same order
    // The lines (from 1) where the file's entries start that could not be
    // read, in file order (ParsedBibTeX).
    QList<qsizetype> unreadableEntryLines;

    BibTeXBibliography() = default;
    // Takes the file and the keyed entries over and derives the order and
    // the search records.
    BibTeXBibliography(std::optional<QString> fileURL, QHash<QString, BibTeXEntry> entriesByKey);

    // The bibliography without file or entries, shared by the whole run.
    static const BibTeXBibliography &empty();

    // Looks a citation key up without regard to case.
    std::optional<BibTeXEntry> entry(const QString &citationKey) const;

    // The entries that hold every word of the query, best match first; the
    // first 40 entries in bibliography order for a blank query.
    QList<BibTeXEntry> search(const QString &query) const;

    bool operator==(const BibTeXBibliography &) const = default;
};

// The sentence that says which entries of the bibliography's file could not
// be read, with the lines they start on; empty when every entry was read.
QString unreadableBibTeXEntriesText(const BibTeXBibliography &bibliography);

inline QList<BibTeXEntry> searchBibliography(const BibTeXBibliography &bibliography, const QString &query)
{
    return bibliography.search(query);
}

// Keys entries by their citation key lower-cased; of entries whose keys
// differ only in case, the first in the list wins.
QHash<QString, BibTeXEntry> keyBibTeXEntries(const QList<BibTeXEntry> &entries);

// Bibliography order: creator (entries without one first), then year (or
// date) as plain text, then display title; the lower-cased key settles ties.
bool bibTeXEntryOrder(const BibTeXEntry &first, const BibTeXEntry &second);

// The text the words of a query are looked for in, before lower-casing.
QString bibTeXSearchText(const BibTeXEntry &entry);

// The score of a record for a query, or nothing when one of the words is
// missing from its search text. `query` is the whole lower-cased query.
std::optional<BibTeXSearchMatch> bibTeXSearchScore(const BibTeXSearchRecord &record, const QStringList &words,
                                                   const QString &query);

} // namespace sarvinel
