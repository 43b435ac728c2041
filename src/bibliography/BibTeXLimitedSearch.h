#pragma once

#include "bibliography/BibTeXBibliography.h"

#include <vector>

namespace sarvinel {

// The first `limit` entries of `searchBibliography(bibliography, query)`,
// found without ordering the rest: a list that shows a few dozen sources
// need not rank thousands.
QList<BibTeXEntry> searchBibliography(const BibTeXBibliography &bibliography, const QString &query, qsizetype limit);

// A query as the search reads it: trimmed and lower-cased, and its words.
struct BibTeXQueryWords {
    QString text;
    QStringList words;
};
BibTeXQueryWords bibTeXQueryWords(const QString &query);

// The same search looking only at the records at `candidates` (positions
// in bibliography order, ascending), or at all of them without; when
// `matches` is given it receives the positions of every record that holds
// all the words, in bibliography order, whatever the limit.
QList<BibTeXEntry> searchBibliographyAmong(const BibTeXBibliography &bibliography, const BibTeXQueryWords &query,
                                           qsizetype limit, const std::vector<qsizetype> *candidates,
                                           std::vector<qsizetype> *matches);

} // namespace sarvinel
