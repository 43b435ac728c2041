/*
 * Answers a search from the hits of the previous one when the new query refines it and the records
 * are unchanged, and works out which result is selected afterwards. cachedResults parses the text,
 * decides from the scope's signature and the two queries whether narrowing is sound, and lets
 * searchScope do the ranking. The hits are remembered either as positions in the scope records or,
 * after a search by ids, as ids; m_previousByIDs tells which form counts. The selection functions
 * at the end keep no state and work on the result list alone.
 */
#include "search/CardFieldSearchCache.h"

#include "platform/TextTrimming.h"
#include "search/CardFieldSearch.h"
#include "search/CardFieldSearchIndex.h"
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
        // The count is of Index entries here, not of the cards filed under them.
        m_lastCandidateRecordCount = index.indexEntries().size();
        m_previousQuery.reset();
        m_previousSourceSignature.reset();
        forgetResults();
        return results;
    }

    const qint64 signature = index.cardFieldSearchIndex().signature(query.scope);
    // An empty optional never equals a signature, so the first search and the one after an Index
    // search run in full. The signature alone is not enough, since the Main and Index scopes share
    // one; canNarrowPreviousQuery compares the scopes too.
    const bool narrow = m_previousSourceSignature == signature && m_previousQuery
        && canNarrowPreviousQuery(query, *m_previousQuery);
    QList<CardFieldItem> results = searchScope(query, index, narrow);
    // Stored after the search, because searchScope still compares the new query with the previous
    // one.
    m_previousQuery = query;
    m_previousSourceSignature = signature;
    return results;
}

QList<CardFieldItem> CardFieldSearchCache::searchScope(const Query &query, const CardFieldSearchSource &index,
    bool narrow)
{
    // This shared pointer keeps the records alive for the whole search, whatever happens to the
    // index's own cache.
    const std::shared_ptr<const CardFieldSearchScopeRecords> scopeRecords =
        index.cardFieldSearchIndex().scopeRecords(query.scope);
    const std::shared_ptr<const CardFieldSearchScopeRecords> previousRecords = m_previousScopeRecords.lock();
    // Positions mean something only in the very records object they were found in, so the pointers
    // are compared, not the contents.
    const bool samePositions = narrow && previousRecords == scopeRecords;
    if (narrow && !samePositions && (previousRecords || m_previousByIDs)) {
        // Another index value with the same signature: its positions may
        // differ, its ids do not.
        const QList<CardFieldItem::ID> previousIDs = previousResultIDs();
        // The ids were copied out first, since forgetResults below clears the members they came
        // from.
        QList<CardFieldItem> results = CardFieldSearch::searchRecords(query, index, previousIDs);
        m_lastCandidateRecordCount = previousIDs.size();
        forgetResults();
        m_previousByIDs = true;
        m_previousResultIDs.reserve(results.size());
        for (const CardFieldItem &item : std::as_const(results))
            m_previousResultIDs.append(item.id());
        return results;
    }
    // A refined query whose previous records are gone with their index is
    // searched in full, which finds the same cards.
    narrow = samePositions;

    const std::vector<const CardFieldSearchRecord *> &scope = scopeRecords->records;
    std::vector<qsizetype> positions;
    // The same query over the same records ranks them as before, as long as
    // it is searched the way it was before: narrowed (a narrowed search of
    // ranked results keeps their order), or in full when it has no text.
    if (previousRecords == scopeRecords && m_previousQuery == query
        && (narrow || query.normalizedTermText.isEmpty())) {
        // A query without text is never narrowed, so the previous positions came from a full
        // ranking and can stand for another one.
        positions = m_previousPositions;
        m_lastCandidateRecordCount = narrow ? qsizetype(positions.size()) : qsizetype(scope.size());
    } else if (narrow) {
        std::vector<const CardFieldSearchRecord *> candidates;
        candidates.reserve(m_previousPositions.size());
        for (const qsizetype position : m_previousPositions)
            candidates.push_back(scope[size_t(position)]);
        // The ranking returns positions within the candidates, which are then mapped back to the
        // scope. With previous positions 7, 2, 9 and a ranking of 2, 0, the result is 9, 7. The
        // member must keep its old value until this is done.
        positions = CardFieldSearch::rankRecords(query, candidates);
        for (qsizetype &position : positions)
            position = m_previousPositions[size_t(position)];
        m_lastCandidateRecordCount = qsizetype(candidates.size());
    } else {
        positions = CardFieldSearch::rankRecords(query, scope);
        m_lastCandidateRecordCount = qsizetype(scope.size());
    }

    QList<CardFieldItem> results;
    results.reserve(qsizetype(positions.size()));
    for (const qsizetype position : positions)
        results.append(scope[size_t(position)]->item);
    // Also leaves the by-ids form, so that previousResultIDs reads the positions stored next.
    forgetResults();
    m_previousScopeRecords = scopeRecords;
    m_previousPositions = std::move(positions);
    return results;
}

void CardFieldSearchCache::forgetResults()
{
    m_previousScopeRecords.reset();
    m_previousPositions.clear();
    m_previousResultIDs.clear();
    m_previousByIDs = false;
}

QList<CardFieldItem::ID> CardFieldSearchCache::previousResultIDs() const
{
    const std::shared_ptr<const CardFieldSearchScopeRecords> records = m_previousScopeRecords.lock();
    // When positions were remembered and their records are gone, the id list is empty, and so is
    // the answer.
    if (m_previousByIDs || !records)
        return m_previousResultIDs;
    QList<CardFieldItem::ID> ids;
    ids.reserve(qsizetype(m_previousPositions.size()));
    for (const qsizetype position : m_previousPositions)
        ids.append(records->records[size_t(position)]->id());
    return ids;
}

bool CardFieldSearchCache::canNarrowPreviousQuery(const Query &newQuery, const Query &previousQuery)
{
    if (newQuery.scope != previousQuery.scope || newQuery.normalizedTermText.isEmpty()
        || !newQuery.normalizedTermText.startsWith(previousQuery.normalizedTermText))
        return false;

    // Dropping an exclusion could bring back cards that the previous results lack.
    for (const QString &excluded : previousQuery.excludedTerms) {
        if (!newQuery.excludedTerms.contains(excluded))
            return false;
    }
    for (const QString &previous : previousQuery.positiveTerms) {
        // The results of an address term ("1") hold its card and the cards
        // numbered below it, not the cards a longer term ("12") finds.
        if (CardFieldSearch::prepareTerm(previous).isNumericAddress)
            return false;
        // Each earlier term must begin some new term: a text that holds "cards" also holds "card".
        // Going from "ab cd" to "ab cde" passes, as "ab" begins "ab" and "cd" begins "cde".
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
    // Once there is filter text, the first result is taken even if the current selection is still
    // listed.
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
    // The id was taken from this same list, so the lookup finds its item.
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
    // With nothing selected, or a selection no longer listed, moving up enters the list at its end
    // and moving down at its start.
    if (position < 0)
        return direction == MoveDirection::up ? items.last().id() : items.first().id();
    if (direction == MoveDirection::up)
        return items.at(std::max<qsizetype>(position - 1, 0)).id();
    // In a list of three, moving down from position 2 gives min(3, 2), which is 2 again.
    return items.at(std::min(position + 1, items.size() - 1)).id();
}

} // namespace sarvinel
