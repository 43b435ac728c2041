/*
 * Answers set questions about one record's tokens by reading its run of ids in the shared tables.
 * A negative position means the empty set and is tested before the tables are touched, as a
 * default-made set has none.
 */
#include "index/AnchorTokenSet.h"

#include "index/AnchorSearchTables.h"

#include <algorithm>

namespace sarvinel {

AnchorTokenSet::AnchorTokenSet(std::shared_ptr<const AnchorSearchTables> tables, qint32 position)
    : m_tables(std::move(tables))
    , m_position(position)
{
}

template<typename Visit>
void AnchorTokenSet::forEachID(Visit visit) const
{
    if (m_position < 0)
        return;
    const auto [runs, record] = m_tables->tokenRun(m_position);
    runs->forEachIDInRun(record, visit);
}

qsizetype AnchorTokenSet::size() const
{
    if (m_position < 0)
        return 0;
    const auto [runs, record] = m_tables->tokenRun(m_position);
    return qsizetype(runs->runSize(record));
}

bool AnchorTokenSet::contains(QStringView token) const
{
    if (m_position < 0)
        return false;
    // A word the build never saw has no id, so there is nothing to look for in the run.
    const qint32 id = m_tables->tokens.find(token);
    if (id < 0)
        return false;
    const auto [runs, record] = m_tables->tokenRun(m_position);
    return runs->sortedRunContains(record, id);
}

QSet<QString> AnchorTokenSet::toSet() const
{
    QSet<QString> result;
    forEachID([&](qint32 id) { result.insert(m_tables->tokens.text(id).toString()); });
    return result;
}

bool AnchorTokenSet::operator==(const AnchorTokenSet &other) const
{
    if (m_tables == other.m_tables && m_position == other.m_position)
        return true;
    const qsizetype count = size();
    if (count != other.size())
        return false;
    if (count == 0)
        return true;
    // Runs of one build share ids and ascend, so equal sets agree place by place: {2, 5} and {2,
    // 7} part at k = 1.
    if (m_tables == other.m_tables) {
        const auto [runs, record] = m_tables->tokenRun(m_position);
        const auto [otherRuns, otherRecord] = other.m_tables->tokenRun(other.m_position);
        for (std::size_t k = 0; k < std::size_t(count); ++k) {
            if (runs->idAt(record, k) != otherRuns->idAt(otherRecord, k))
                return false;
        }
        return true;
    }
    // Ids of different builds don't compare, so words do. The sizes are equal by now, which makes
    // containment one way enough.
    bool all = true;
    forEachID([&](qint32 id) { all = all && other.contains(m_tables->tokens.text(id)); });
    return all;
}

} // namespace sarvinel
