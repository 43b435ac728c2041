#pragma once

#include "search/CardFieldItem.h"
#include "search/CardFieldQuery.h"

#include <QList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace sarvinel {

class CardFieldSearchSource;
struct CardFieldSearchScopeRecords;

// Remembers the previous Main Box search so that a query that merely
// refines it searches only the previous results. One per view; used on the
// main thread only.
class CardFieldSearchCache {
public:
    // The ranked results for the text, as a full search would rank them
    // (ties may keep the previous results' order).
    QList<CardFieldItem> cachedResults(QStringView text, const CardFieldSearchSource &index);

    // Whether every card that matches `newQuery` is among the results of
    // `previousQuery`, so that searching those alone is sound.
    static bool canNarrowPreviousQuery(const CardFieldSearch::Query &newQuery,
        const CardFieldSearch::Query &previousQuery);

    const std::optional<CardFieldSearch::Query> &previousQuery() const { return m_previousQuery; }
    const std::optional<qint64> &previousSourceSignature() const { return m_previousSourceSignature; }
    // The ids of the previous results, in result order (none once the index
    // they were found in is gone).
    QList<CardFieldItem::ID> previousResultIDs() const;
    qsizetype lastCandidateRecordCount() const { return m_lastCandidateRecordCount; }

private:
    QList<CardFieldItem> searchScope(const CardFieldSearch::Query &query, const CardFieldSearchSource &index,
        bool narrow);
    void forgetResults();

    std::optional<CardFieldSearch::Query> m_previousQuery;
    std::optional<qint64> m_previousSourceSignature;
    // The previous results are remembered as positions in the scope records
    // they were found in, which a refined query over the same index value
    // reads without looking up a single id. The records are held weakly: a
    // cache that is not asked again keeps no replaced index alive. A refined
    // query over another value with the same signature narrows by the ids
    // while the previous records live (and keeps those ids), else searches
    // in full.
    std::weak_ptr<const CardFieldSearchScopeRecords> m_previousScopeRecords;
    std::vector<qsizetype> m_previousPositions;
    QList<CardFieldItem::ID> m_previousResultIDs;
    bool m_previousByIDs = false;
    qsizetype m_lastCandidateRecordCount = 0;
};

enum class MoveDirection { up, down };

// The selection after the result list changed: the current selection while
// the search field is blank and the selection is still listed, else the
// first result.
std::optional<CardFieldItem::ID> resolveSelectionAfterFilter(QStringView filterText,
    const QList<CardFieldItem> &items, const std::optional<CardFieldItem::ID> &currentSelection);
std::optional<CardFieldItem> resolveSelectedItemAfterFilter(QStringView filterText,
    const QList<CardFieldItem> &items, const std::optional<CardFieldItem::ID> &currentSelection);

// The item that moving up or down selects; stays at the ends, no wrap.
std::optional<CardFieldItem::ID> adjacentItemID(MoveDirection direction, const QList<CardFieldItem> &items,
    const std::optional<CardFieldItem::ID> &currentSelection);

} // namespace sarvinel
