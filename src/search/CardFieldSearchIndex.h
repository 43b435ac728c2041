#pragma once

#include "search/CardFieldItem.h"
#include "search/CardFieldQuery.h"
#include "search/CardFieldSearchRecord.h"
#include "search/SearchRecordsByID.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sarvinel {

// A hash over the number of records and every record in order. Seeded once
// per run: equal lists give equal signatures within a run, never stored.
qint64 recordListSignature(const QList<CardFieldSearchRecord> &records);

// The signature after one single-card update: one more, wrapping from the
// largest value to the smallest.
qint64 nextRecordListSignature(qint64 signature);

// The records that a search of one scope scans, in list order: the stored
// list with every single-card update applied. Holds its own share of the
// lists it points into, so the pointers stay valid for as long as the value
// lives, whatever becomes of the index it came from.
struct CardFieldSearchScopeRecords {
    QList<CardFieldSearchRecord> stored;
    QHash<CardFieldItem::ID, CardFieldSearchRecord> overrides;
    std::vector<const CardFieldSearchRecord *> records;
};

// The folded search records of every card of a vault, in the five lists
// that the search scopes read, with one signature per list so that the
// search cache can tell whether a list may have changed.
//
// Immutable: single-card updates return a new index that records the change
// as overrides and removals on top of the last full build; searches see the
// effective records that `records` resolves.
class CardFieldSearchIndex {
public:
    using ID = CardFieldItem::ID;
    using RecordList = QList<CardFieldSearchRecord>;

    // The index of a vault without cards.
    CardFieldSearchIndex();

    // The full build: one record per card, the lists in the given orders.
    static CardFieldSearchIndex build(const QList<ZettelCard> &placedCards, const QList<UnplacedCard> &inboxCards,
        const QList<LiteratureNote> &literatureNotes, const QList<PendingLiteratureNote> &pendingLiteratureNotes);
    // The same from the items of the four lists, one after another in that
    // order, with the number of items of each of the first three lists: the
    // records then share the items instead of wrapping each card again.
    static CardFieldSearchIndex build(const QList<CardFieldItem> &items, qsizetype placedCount,
        qsizetype inboxCount, qsizetype literatureCount);
    // The second half of the build, from the three stored record lists.
    static CardFieldSearchIndex assemble(RecordList mainRecords, RecordList literatureRecords,
        RecordList pendingLiteratureRecords);

    // The records a search looks at. Without candidates: the scope's list,
    // every record in its current form, withdrawn ones left out. With
    // candidates: their current records in candidate order, whatever the
    // scope; ids without a current record are skipped.
    RecordList records(CardFieldSearch::Scope scope,
        const std::optional<QList<ID>> &candidateIDs = std::nullopt) const;
    // The same records as `records`, as pointers into this index: what a
    // search scans without copying every candidate.
    QList<const CardFieldSearchRecord *> recordPointers(CardFieldSearch::Scope scope,
        const std::optional<QList<ID>> &candidateIDs = std::nullopt) const;
    // The records of `recordPointers` for a scope without candidates, worked
    // out once per index value and shared by its copies: a search cache
    // that keeps it can name records by their position in it.
    std::shared_ptr<const CardFieldSearchScopeRecords> scopeRecords(CardFieldSearch::Scope scope) const;
    // The current record of one id, if it has one.
    std::optional<CardFieldSearchRecord> effectiveRecord(const ID &id) const;
    // The stored list that a scope reads, without resolving any update.
    const RecordList &storedRecords(CardFieldSearch::Scope scope) const;
    qint64 signature(CardFieldSearch::Scope scope) const;

    // Single-card updates. Each folds only the changed card and raises all
    // five signatures by one. The id lists are the vault's orders after the
    // change: placed then inbox ids, literature ids, pending literature ids.
    CardFieldSearchIndex replacingRecord(const CardFieldItem &item, const QList<ID> &mainIDs,
        const QList<ID> &literatureIDs, const QList<ID> &pendingLiteratureIDs) const;
    CardFieldSearchIndex insertingRecord(const CardFieldItem &item, const QList<ID> &mainIDs,
        const QList<ID> &literatureIDs, const QList<ID> &pendingLiteratureIDs) const;
    // The same with the one record the item supersedes named by the caller
    // (none when the item replaces no card), so that a card sharing the
    // item's uuid or key keeps its record.
    CardFieldSearchIndex replacingRecord(const CardFieldItem &item, const std::optional<ID> &replacedID,
        const QList<ID> &mainIDs, const QList<ID> &literatureIDs, const QList<ID> &pendingLiteratureIDs) const;
    // A placed card (`replacedID`, at `removedPosition` of the box) left the
    // box, or none did (-1), and the placed card `item` joined it at
    // `insertedPosition`: the record moves in the stored lists instead of
    // their being rebuilt. `positionAfter` gives the box position after the
    // change of another placed card by id. Empty when the main list does not
    // hold the replaced record at its box position.
    std::optional<CardFieldSearchIndex> movingPlacedRecord(const CardFieldItem &item,
        const std::optional<ID> &replacedID, qsizetype removedPosition, qsizetype insertedPosition,
        const std::function<qsizetype(const QString &)> &positionAfter) const;
    // The placed card `removedID` at `removedPosition` of the box left it:
    // its record leaves the stored lists. Empty when the main list does not
    // hold that record at that position.
    std::optional<CardFieldSearchIndex> removingPlacedRecord(const ID &removedID, qsizetype removedPosition) const;
    // The inbox card `removedID` left the inbox: its record leaves the stored
    // lists. Empty when they hold no record of that id or hold it twice.
    std::optional<CardFieldSearchIndex> removingInboxRecord(const ID &removedID) const;
    // A new inbox card joined the inbox at `inboxPosition`, after the
    // `placedCount` placed cards: its record joins the stored lists there.
    // Empty when a record of its id is held already or the positions do
    // not fit the lists.
    std::optional<CardFieldSearchIndex> insertingInboxRecord(const CardFieldItem &item, qsizetype placedCount,
        qsizetype inboxPosition) const;
    // A placed card saved with its address and uuid unchanged.
    CardFieldSearchIndex applyingCardEdit(const CardFieldItem &item) const;
    // The same, superseding exactly the record of `replacedID`.
    CardFieldSearchIndex applyingCardEdit(const CardFieldItem &item, const ID &replacedID) const;
    // The ids whose records the changed item's record supersedes.
    QSet<ID> staleRecordIDs(const CardFieldItem &item) const;
    // Which stored lists hold an item's record: 0 placed, 1 placed hub,
    // 2 inbox, 3 literature, 4 pending literature.
    static int listBucket(const CardFieldItem &item);

    const RecordList &mainRecords() const { return m_mainRecords; }
    const RecordList &pendingRecords() const { return m_pendingRecords; }
    const RecordList &hubRecords() const { return m_hubRecords; }
    const RecordList &literatureRecords() const { return m_literatureRecords; }
    const RecordList &pendingLiteratureRecords() const { return m_pendingLiteratureRecords; }
    // The records of the last full build by id, whatever changed since, but
    // for a long card's record, which its edits replace in the stored lists.
    const SearchRecordsByID &recordsByID() const { return *m_recordsByID; }
    const QHash<ID, CardFieldSearchRecord> &recordOverridesByID() const { return m_recordOverridesByID; }
    const QSet<ID> &removedRecordIDs() const { return m_removedRecordIDs; }
    qint64 mainRecordsSignature() const { return m_mainRecordsSignature; }
    qint64 pendingRecordsSignature() const { return m_pendingRecordsSignature; }
    qint64 hubRecordsSignature() const { return m_hubRecordsSignature; }
    qint64 literatureRecordsSignature() const { return m_literatureRecordsSignature; }
    qint64 pendingLiteratureRecordsSignature() const { return m_pendingLiteratureRecordsSignature; }

    // Names this index value: its copies share the name, every change (a
    // build, an update) makes a new one. Holding it keeps nothing alive, and
    // no later value takes the name while it is held.
    std::weak_ptr<const void> valueIdentity() const { return m_scopeRecordsCache; }

    // Equal lists, tables and signatures; the scope records worked out so
    // far do not count.
    bool operator==(const CardFieldSearchIndex &other) const;

private:
    // The scope records of one index value, filled on first use. Copies of
    // the value share it; every change makes a new one.
    struct ScopeRecordsCache {
        std::mutex mutex;
        std::array<std::shared_ptr<const CardFieldSearchScopeRecords>, 5> byScope;
    };

    RecordList m_mainRecords;
    RecordList m_pendingRecords;
    RecordList m_hubRecords;
    RecordList m_literatureRecords;
    RecordList m_pendingLiteratureRecords;
    // Shared by the copies that later changes make.
    std::shared_ptr<const SearchRecordsByID> m_recordsByID = SearchRecordsByID::empty();
    QHash<ID, CardFieldSearchRecord> m_recordOverridesByID;
    QSet<ID> m_removedRecordIDs;
    qint64 m_mainRecordsSignature = 0;
    qint64 m_pendingRecordsSignature = 0;
    qint64 m_hubRecordsSignature = 0;
    qint64 m_literatureRecordsSignature = 0;
    qint64 m_pendingLiteratureRecordsSignature = 0;
    std::shared_ptr<ScopeRecordsCache> m_scopeRecordsCache = std::make_shared<ScopeRecordsCache>();

    static CardFieldSearchIndex assembleWithHashes(RecordList mainRecords, RecordList literatureRecords,
        RecordList pendingLiteratureRecords, const std::vector<size_t> &mainHashes,
        const std::vector<size_t> &literatureHashes, const std::vector<size_t> &pendingLiteratureHashes);
    const CardFieldSearchRecord *effectiveRecordPointer(const ID &id) const;
    bool hasUpdates() const { return !m_recordOverridesByID.isEmpty() || !m_removedRecordIDs.isEmpty(); }
    CardFieldSearchIndex withListsRebuiltFrom(const QList<ID> &mainIDs, const QList<ID> &literatureIDs,
        const QList<ID> &pendingLiteratureIDs) const;
    // Puts `record` in place of every stored record of its card, in the
    // stored lists and the table by id.
    void replaceStoredRecords(const CardFieldSearchRecord &record);
    // Raises all five signatures and drops the scope records worked out for
    // the value before the change.
    void raiseSignatures();
    CardFieldSearchIndex replacingStaleRecords(const CardFieldItem &item, const QSet<ID> &stale,
        const QList<ID> &mainIDs, const QList<ID> &literatureIDs, const QList<ID> &pendingLiteratureIDs) const;
    CardFieldSearchIndex applyingCardEditOver(const CardFieldItem &item, const QSet<ID> &stale) const;
};

} // namespace sarvinel
