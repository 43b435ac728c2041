#include "index/VaultAnchorProjection.h"

#include "index/AnchorSearchTables.h"
#include "model/LongCardBody.h"

namespace sarvinel {

VaultAnchorProjection VaultAnchorProjection::replacingCard(const ZettelCard &old, const ZettelCard &updated) const
{
    VaultAnchorProjection result = *this;
    if (old.id == updated.id && old.body.size() < LongCardBody::everyTableReplacedLength) {
        result.m_recordOverridesByCardID.insert(updated.id, makeAnchorRecord(updated));
        return result;
    }
    if (old.id == updated.id) {
        // A long card's earlier record would hold its earlier body beside
        // the saved one for as long as the tables live: it is replaced at
        // its place instead, which the search answers from the record.
        const Record record = makeAnchorRecord(updated);
        result.m_recordOverridesByCardID.remove(updated.id);
        for (qsizetype position : positionsOf(updated.id)) {
            result.m_records[position] = record;
            result.m_stalePositions.insert(position);
        }
        return result;
    }

    for (auto it = m_recordOverridesByCardID.cbegin(); it != m_recordOverridesByCardID.cend(); ++it) {
        for (qsizetype position : positionsOf(it.key())) {
            result.m_records[position] = *it;
            result.m_stalePositions.insert(position);
        }
    }
    result.m_recordOverridesByCardID.clear();
    const Record record = makeAnchorRecord(updated);
    // Positions are looked up in this projection: folding cannot change an
    // id, since an override holds the id it is filed under.
    for (qsizetype position : positionsOf(old.id)) {
        result.m_records[position] = record;
        result.m_browseCardIDs[position] = updated.id;
        result.m_stalePositions.insert(position);
    }
    return result;
}

VaultAnchorProjection VaultAnchorProjection::movingCards(qsizetype removedPosition, const ZettelCard *inserted,
    qsizetype insertedPosition) const
{
    VaultAnchorProjection result = *this;
    // Overrides belong to card ids, which may leave or join the list: they
    // are folded into the records first.
    for (auto it = m_recordOverridesByCardID.cbegin(); it != m_recordOverridesByCardID.cend(); ++it) {
        for (qsizetype position : positionsOf(it.key())) {
            result.m_records[position] = *it;
            result.m_stalePositions.insert(position);
        }
    }
    result.m_recordOverridesByCardID.clear();

    std::vector<qint32> &tableOfRecord = result.m_tablePositionOfRecord;
    std::vector<qint32> &recordOfTable = result.m_recordOfTablePosition;
    if (recordOfTable.empty()) {
        tableOfRecord.resize(std::size_t(m_records.size()));
        recordOfTable.resize(std::size_t(m_tables->cardCount));
        for (std::size_t i = 0; i < tableOfRecord.size(); ++i)
            tableOfRecord[i] = qint32(i);
        for (std::size_t i = 0; i < recordOfTable.size(); ++i)
            recordOfTable[i] = qint32(i);
    }
    // Every position from `from` on moves by `by`.
    const auto shift = [&](qsizetype from, qint32 by) {
        for (qint32 &position : recordOfTable) {
            if (position >= from)
                position += by;
        }
        QSet<qsizetype> stale;
        stale.reserve(result.m_stalePositions.size() + 1);
        for (qsizetype position : std::as_const(result.m_stalePositions))
            stale.insert(position >= from ? position + by : position);
        result.m_stalePositions = std::move(stale);
    };
    if (removedPosition >= 0) {
        if (const qint32 row = tableOfRecord[std::size_t(removedPosition)]; row >= 0)
            recordOfTable[std::size_t(row)] = -1;
        tableOfRecord.erase(tableOfRecord.begin() + removedPosition);
        result.m_stalePositions.remove(removedPosition);
        shift(removedPosition + 1, -1);
        result.m_records.removeAt(removedPosition);
        result.m_browseCardIDs.removeAt(removedPosition);
    }
    if (inserted) {
        shift(insertedPosition, 1);
        tableOfRecord.insert(tableOfRecord.begin() + insertedPosition, -1);
        result.m_stalePositions.insert(insertedPosition);
        result.m_records.insert(insertedPosition, makeAnchorRecord(*inserted));
        result.m_browseCardIDs.insert(insertedPosition, inserted->id);
    }
    return result;
}

} // namespace sarvinel
