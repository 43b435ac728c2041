#include "search/CardFieldSearchCache.h"

#include "platform/TextTrimming.h"
#include "search/CardFieldSearch.h"
#include "search/CardFieldSearchSource.h"

namespace sarvinel {

using CardFieldSearch::Query;
using CardFieldSearch::Scope;

QList<CardFieldItem> CardFieldSearchCache::cachedResults(QStringView text, const CardFieldSearchSource &index)
{
    const Query query = CardFieldSearch::parseQuery(text);

    if (query.scope == Scope::index) {
        // An Index search is never narrowed, and the next search starts over.
        QList<CardFieldItem> results = CardFieldSearch::searchRecords(query, index);
        m_lastCandidateRecordCount = index.indexEntries().size();
        m_previousQuery.reset();
        m_previousSourceSignature.reset();
        m_previousResultIDs.clear();
        return results;
    }

    const qint64 signature = index.cardFieldSearchIndex().signature(query.scope);
    const bool narrow = m_previousSourceSignature == signature && m_previousQuery
        && canNarrowPreviousQuery(query, *m_previousQuery);

    QList<CardFieldItem> results;
    if (narrow) {
        results = CardFieldSearch::searchRecords(query, index, m_previousResultIDs);
        m_lastCandidateRecordCount = m_previousResultIDs.size();
    } else {
        results = CardFieldSearch::searchRecords(query, index, std::nullopt, &m_lastCandidateRecordCount);
    }

    m_previousQuery = query;
    m_previousSourceSignature = signature;
    m_previousResultIDs.clear();
    m_previousResultIDs.reserve(results.size());
    for (const CardFieldItem &item : results)
        m_previousResultIDs.append(item.id());
    return results;
}

bool CardFieldSearchCache::canNarrowPreviousQuery(const Query &newQuery, const Query &previousQuery)
{
    if (newQuery.scope != previousQuery.scope || newQuery.normalizedTermText.isEmpty()
        || !newQuery.normalizedTermText.startsWith(previousQuery.normalizedTermText))
        return false;

    for (const QString &excluded : previousQuery.excludedTerms) {
        if (!newQuery.excludedTerms.contains(excluded))
            return false;
    }
    for (const QString &previous : previousQuery.positiveTerms) {
        // The results of an address term ("1") hold its card and the cards
        // numbered below it, not the cards a longer term ("12") finds.
        if (CardFieldSearch::prepareTerm(previous).isNumericAddress)
            return false;
        bool refined = false;
        for (const QString &term : newQuery.positiveTerms) {
            if (term.startsWith(previous)) {
                refined = true;
                break;
            }
        }
        if (!refined)
            return false;
    }
    return true;
}

std::optional<CardFieldItem::ID> resolveSelectionAfterFilter(QStringView filterText,
    const QList<CardFieldItem> &items, const std::optional<CardFieldItem::ID> &currentSelection)
{
    if (trimBlanksAndLineEnds(filterText).isEmpty() && currentSelection) {
        for (const CardFieldItem &item : items) {
            if (item.id() == *currentSelection)
                return currentSelection;
        }
    }
    if (items.isEmpty())
        return std::nullopt;
    return items.first().id();
}

std::optional<CardFieldItem> resolveSelectedItemAfterFilter(QStringView filterText,
    const QList<CardFieldItem> &items, const std::optional<CardFieldItem::ID> &currentSelection)
{
    const std::optional<CardFieldItem::ID> selection =
        resolveSelectionAfterFilter(filterText, items, currentSelection);
    if (!selection)
        return std::nullopt;
    for (const CardFieldItem &item : items) {
        if (item.id() == *selection)
            return item;
    }
    return std::nullopt;
}

std::optional<CardFieldItem::ID> adjacentItemID(MoveDirection direction, const QList<CardFieldItem> &items,
    const std::optional<CardFieldItem::ID> &currentSelection)
{
    if (items.isEmpty())
        return std::nullopt;
    qsizetype position = -1;
    if (currentSelection) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).id() == *currentSelection) {
                position = i;
                break;
            }
        }
    }
    if (position < 0)
        return direction == MoveDirection::up ? items.last().id() : items.first().id();
    if (direction == MoveDirection::up)
        return items.at(std::max<qsizetype>(position - 1, 0)).id();
    return items.at(std::min(position + 1, items.size() - 1)).id();
}

} // namespace sarvinel
