#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "bibliography/BibTeXLimitedSearch.h"

#include <optional>
#include <vector>

namespace sarvinel {

// Searches a bibliography as a query is typed, with the results of
// `searchBibliography(bibliography, query, limit)`. Every record that
// holds the words of a longer query also holds those of the query before
// it, so a query that only narrows the last one is looked for among the
// last one's matches instead of every entry.
class BibTeXNarrowingSearch {
public:
    explicit BibTeXNarrowingSearch(qsizetype limit);

    const QList<BibTeXEntry> &search(const BibTeXBibliography &bibliography, const QString &query);

    // Whether every record holding all of `narrower`'s words holds all of
    // `wider`'s: each word of `wider` lies within a word of `narrower`.
    static bool narrows(const QStringList &narrower, const QStringList &wider);

private:
    struct Last {
        BibTeXBibliography bibliography;
        QString query;
        QStringList words;
        // The positions of every record that matched, in bibliography order.
        std::vector<qsizetype> matches;
        QList<BibTeXEntry> results;
    };

    qsizetype m_limit;
    std::optional<Last> m_last;
};

} // namespace sarvinel
