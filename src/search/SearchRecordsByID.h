#pragma once

#include "search/CardFieldSearchRecord.h"

#include <QList>

#include <memory>
#include <vector>

namespace sarvinel {

// The records of one full build by card id, the first of each id in the
// order of the build's lists. The table keeps positions into the lists it
// shares with the build rather than copies of the records: a copy of every
// record, as the values of a hash, took a 30,000-card vault's index 6 MB.
// Immutable once made; later changes of the index's lists leave it as built.
class SearchRecordsByID {
public:
    using RecordList = QList<CardFieldSearchRecord>;

    SearchRecordsByID() = default;
    // The table of no records, shared.
    static const std::shared_ptr<const SearchRecordsByID> &empty();
    // The records of these lists, searched in this order.
    SearchRecordsByID(RecordList mainRecords, RecordList literatureRecords, RecordList pendingLiteratureRecords);

    // The same table over lists that hold records of the same ids at the
    // same positions, such as these lists with a card's record replaced by
    // its saved one.
    std::shared_ptr<const SearchRecordsByID> sharingLists(RecordList mainRecords, RecordList literatureRecords,
        RecordList pendingLiteratureRecords) const;

    // The first record of the id, or null.
    const CardFieldSearchRecord *find(const CardFieldItem::ID &id) const;
    bool contains(const CardFieldItem::ID &id) const { return find(id) != nullptr; }
    // How many ids have a record.
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Tables of equal lists hold the same records.
    bool operator==(const SearchRecordsByID &other) const
    {
        return m_lists[0] == other.m_lists[0] && m_lists[1] == other.m_lists[1] && m_lists[2] == other.m_lists[2];
    }

private:
    // A slot of the open-addressed table: the low bits of the id's hash, so
    // that a probe compares ids only when they agree, and the record's
    // position in the lists one after another; -1 for an empty slot.
    struct Slot {
        quint32 hash = 0;
        qint32 position = -1;
    };

    const CardFieldSearchRecord &recordAt(qint32 position) const;

    RecordList m_lists[3];
    std::vector<Slot> m_slots;
    qsizetype m_size = 0;
};

} // namespace sarvinel
