/*
 * Builds and reads a hash table that leads from a card id to a position counted across three
 * record lists. Building and finding walk the slots in the same way, from the hash's low bits
 * onward until a match or an empty slot. Slots are never emptied, so an empty one proves that the
 * id is absent.
 */
#include "search/SearchRecordsByID.h"

#include <bit>

namespace sarvinel {

namespace {

bool hasID(const CardFieldSearchRecord &record, const CardFieldItem::ID &id)
{
    // Both parts must agree, so cards of different kinds with the same id stay apart.
    return record.item.kind() == id.kind && record.item.cardID() == id.id;
}

} // namespace

const std::shared_ptr<const SearchRecordsByID> &SearchRecordsByID::empty()
{
    static const auto table = std::make_shared<const SearchRecordsByID>();
    return table;
}

SearchRecordsByID::SearchRecordsByID(RecordList mainRecords, RecordList literatureRecords,
    RecordList pendingLiteratureRecords)
    : m_lists{std::move(mainRecords), std::move(literatureRecords), std::move(pendingLiteratureRecords)}
{
    const qsizetype count = m_lists[0].size() + m_lists[1].size() + m_lists[2].size();
    if (count == 0)
        return;
    // At most half full, so that a probe ends after a slot or two.
    m_slots.resize(std::bit_ceil(std::size_t(count) * 2));
    // The slot count is a power of two, so the mask does the work of a remainder: 3 records ask
    // for 6 slots and get 8, with mask 7. The free slots also guarantee that each probe ends.
    const std::size_t mask = m_slots.size() - 1;
    qint32 position = 0;
    for (const RecordList &list : m_lists) {
        for (const CardFieldSearchRecord &record : list) {
            const CardFieldItem::ID id = record.id();
            const std::size_t hash = qHash(id);
            std::size_t i = hash & mask;
            bool seen = false;
            for (; m_slots[i].position >= 0; i = (i + 1) & mask) {
                if (m_slots[i].hash == quint32(hash) && hasID(recordAt(m_slots[i].position), id)) {
                    seen = true;
                    break;
                }
            }
            if (!seen) {
                m_slots[i] = Slot{quint32(hash), position};
                ++m_size;
            }
            // Counts duplicates too, since a position is an index into the lists and not a count
            // of ids.
            ++position;
        }
    }
}

std::shared_ptr<const SearchRecordsByID> SearchRecordsByID::sharingLists(RecordList mainRecords,
    RecordList literatureRecords, RecordList pendingLiteratureRecords) const
{
    // Only the sizes are checked, and only in builds with assertions; that the ids match is up to
    // the caller, because the copied slots are not rebuilt.
    Q_ASSERT(mainRecords.size() == m_lists[0].size() && literatureRecords.size() == m_lists[1].size()
        && pendingLiteratureRecords.size() == m_lists[2].size());
    auto table = std::make_shared<SearchRecordsByID>(*this);
    table->m_lists[0] = std::move(mainRecords);
    table->m_lists[1] = std::move(literatureRecords);
    table->m_lists[2] = std::move(pendingLiteratureRecords);
    return table;
}

const CardFieldSearchRecord &SearchRecordsByID::recordAt(qint32 position) const
{
    // With lists of 3 and 4 records, position 5 becomes 2 in the second list.
    qsizetype at = position;
    for (const RecordList &list : m_lists) {
        if (at < list.size())
            return list.at(at);
        at -= list.size();
    }
    Q_UNREACHABLE();
}

const CardFieldSearchRecord *SearchRecordsByID::find(const CardFieldItem::ID &id) const
{
    // Without slots the mask below would wrap around and the first probe would read outside the
    // vector.
    if (m_slots.empty())
        return nullptr;
    const std::size_t hash = qHash(id);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask; m_slots[i].position >= 0; i = (i + 1) & mask) {
        if (m_slots[i].hash != quint32(hash))
            continue;
        const CardFieldSearchRecord &record = recordAt(m_slots[i].position);
        // The pointer leads into this table's own list and holds while the table lives.
        if (hasID(record, id))
            return &record;
    }
    return nullptr;
}

} // namespace sarvinel
