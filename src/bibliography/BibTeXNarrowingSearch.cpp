#include "bibliography/BibTeXNarrowingSearch.h"

#include <algorithm>

namespace sarvinel {

BibTeXNarrowingSearch::BibTeXNarrowingSearch(qsizetype limit)
    : m_limit(limit)
{
}

bool BibTeXNarrowingSearch::narrows(const QStringList &narrower, const QStringList &wider)
{
    return std::all_of(wider.cbegin(), wider.cend(), [&narrower](const QString &word) {
        return std::any_of(narrower.cbegin(), narrower.cend(),
            [&word](const QString &longer) { return longer.contains(word); });
    });
}

const QList<BibTeXEntry> &BibTeXNarrowingSearch::search(const BibTeXBibliography &bibliography, const QString &query)
{
    // Equal bibliographies share their data, so this is a pointer compare
    // while the vault is unchanged.
    const bool sameBibliography = m_last && m_last->bibliography == bibliography;
    if (sameBibliography && m_last->query == query)
        return m_last->results;

    BibTeXQueryWords words = bibTeXQueryWords(query);
    // A blank query matches nothing to narrow from: it lists the first
    // sources without searching.
    const bool narrowing = sameBibliography && !m_last->words.isEmpty() && narrows(words.words, m_last->words);
    Last next{bibliography, query, words.words, {}, {}};
    next.results = searchBibliographyAmong(bibliography, words, m_limit, narrowing ? &m_last->matches : nullptr,
        words.words.isEmpty() ? nullptr : &next.matches);
    m_last = std::move(next);
    return m_last->results;
}

} // namespace sarvinel
