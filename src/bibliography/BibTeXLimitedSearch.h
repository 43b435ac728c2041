#pragma once

#include "bibliography/BibTeXBibliography.h"

namespace sarvinel {

// The first `limit` entries of `searchBibliography(bibliography, query)`,
// found without ordering the rest: a list that shows a few dozen sources
// need not rank thousands.
QList<BibTeXEntry> searchBibliography(const BibTeXBibliography &bibliography, const QString &query, qsizetype limit);

} // namespace sarvinel
