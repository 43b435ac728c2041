/*
 * Builds the folded records that searches read and derives changed index values from existing
 * ones. A build folds the items in parallel, cuts them into lists by kind, and gives each list a
 * signature from its records' hashes. An update works on a copy and leaves the index it is called
 * on as it was: it notes new records as overrides and superseded ids as removed, adjusts the lists
 * where needed, and raises the signatures. The table by id is mostly carried over unchanged, so
 * lookups must ask the overrides first, then the removed ids, then the table.
 */
#include "search/CardFieldSearchIndex.h"

#include "model/LongCardBody.h"
#include "platform/Folding.h"
#include "platform/ParallelWork.h"

#include <QHashSeed>

#include <algorithm>

#include <limits>
#include <vector>

namespace sarvinel {

namespace {

using Scope = CardFieldSearch::Scope;
using RecordList = CardFieldSearchIndex::RecordList;
using ID = CardFieldItem::ID;

bool isInboxRecord(const CardFieldSearchRecord &record)
{
    return record.item.kind() == CardFieldItem::Kind::unplaced;
}

// Items of the other kinds have no placed card and so never count as hubs.
bool isHubItem(const CardFieldItem &item)
{
    const ZettelCard *card = item.placedCard();
    return card && card->isHub();
}

bool isHubRecord(const CardFieldSearchRecord &record)
{
    return isHubItem(record.item);
}

// Copies the matching records in their given order, which is how the pending and hub lists inherit
// the order of the main list.
template<typename Predicate>
RecordList recordsWhere(const RecordList &records, Predicate predicate)
{
    RecordList result;
    for (const CardFieldSearchRecord &record : records) {
        if (predicate(record))
            result.append(record);
    }
    return result;
}

// The running hash is shifted into each step, so the order of the records counts as well as their
// contents.
size_t combineHash(size_t hash, size_t value)
{
    return hash ^ (value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
}

size_t runSeed()
{
    // Qt normally picks this seed anew for each process, so signatures can be compared within one
    // run but must not be stored. All record hashes have to use it, or a list built and the same
    // list assembled would get different signatures.
    return QHashSeed::globalSeed();
}

// The signature of a list from the hashes of its records, so that a record
// that stands in several lists is hashed once per build.
qint64 signatureOfHashes(const std::vector<size_t> &recordHashes)
{
    // Starting from the length gives an empty list a defined signature too, which the default
    // constructor relies on.
    size_t hash = ::qHash(qsizetype(recordHashes.size()), runSeed());
    for (const size_t recordHash : recordHashes)
        hash = combineHash(hash, recordHash);
    return qint64(hash);
}

std::vector<size_t> recordHashes(const RecordList &records)
{
    std::vector<size_t> hashes;
    hashes.reserve(size_t(records.size()));
    for (const CardFieldSearchRecord &record : records)
        hashes.push_back(qHash(record, runSeed()));
    return hashes;
}

// Records and their hashes, made in parallel for large vaults: folding is
// the bulk of a build, and every card is folded on its own.
struct MadeRecords {
    std::vector<CardFieldSearchRecord> records;
    std::vector<size_t> hashes;
};

constexpr qsizetype recordsPerTask = 512;

// Both vectors get their full size before the threads start, so each task writes slots of its own
// and needs no lock. The results stand in the order of the items whichever task ends first, and
// the cuts made in build depend on that.
MadeRecords makeRecords(const QList<CardFieldItem> &items)
{
    MadeRecords made;
    made.records.resize(size_t(items.size()));
    made.hashes.resize(size_t(items.size()));
    const auto makeRange = [&](qsizetype begin) {
        // The last task may be shorter. For 1100 items there are (1100 + 511) / 512 = 3 tasks, and
        // the third covers 1024 to 1099. No items give no tasks.
        const qsizetype end = std::min<qsizetype>(begin + recordsPerTask, qsizetype(items.size()));
        for (qsizetype i = begin; i < end; ++i) {
            made.records[size_t(i)] = CardFieldSearchRecord::make(items.at(i));
            made.hashes[size_t(i)] = qHash(made.records[size_t(i)], runSeed());
        }
    };
    // On threads of the index's own, never the application's shared pool:
    // the window's painting hands its fills to that pool and waits for them,
    // so a load that filled it would stall the window while the vault loads.
    const qsizetype taskCount = (qsizetype(items.size()) + recordsPerTask - 1) / recordsPerTask;
    forEachIndexInParallel(taskCount, 1, [&](qsizetype task) { makeRange(task * recordsPerTask); });
    return made;
}

} // namespace

CardFieldSearchRecord CardFieldSearchRecord::make(const CardFieldItem &item)
{
    // An address is mostly folded already: the record then shares the
    // item's text.
    const QString displayID = item.displayID();
    QString foldedID = fold(displayID);
    if (foldedID == displayID)
        foldedID = displayID;
    // The braces at the end leave the body pairs empty for now; they are made from the folded body
    // once the record owns it.
    CardFieldSearchRecord record{
        item, std::move(foldedID), FoldedText::folding(item.title()), FoldedText::folding(item.body()), {}};
    // Held by shared pointer, so the copies of a record in several lists and in the overrides
    // share one set of pairs.
    record.bodyPairs = std::make_shared<const CodeUnitPairs>(record.normalizedBody.pairs());
    return record;
}

// The body pairs are left out because they follow from the folded body, which is hashed.
size_t qHash(const CardFieldSearchRecord &record, size_t seed)
{
    return qHashMulti(seed, record.item, record.normalizedID, record.normalizedTitle, record.normalizedBody);
}

qint64 recordListSignature(const QList<CardFieldSearchRecord> &records)
{
    return signatureOfHashes(recordHashes(records));
}

// Steps to a value that differs from the one before. The largest value wraps to the smallest by
// hand, because overflow of a signed integer is undefined in C++.
qint64 nextRecordListSignature(qint64 signature)
{
    if (signature == std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::min();
    return signature + 1;
}

// Gives an empty index the same signatures as one built from no cards.
CardFieldSearchIndex::CardFieldSearchIndex()
{
    const qint64 emptySignature = recordListSignature({});
    m_mainRecordsSignature = emptySignature;
    m_pendingRecordsSignature = emptySignature;
    m_hubRecordsSignature = emptySignature;
    m_literatureRecordsSignature = emptySignature;
    m_pendingLiteratureRecordsSignature = emptySignature;
}

CardFieldSearchIndex CardFieldSearchIndex::build(const QList<ZettelCard> &placedCards,
    const QList<UnplacedCard> &inboxCards, const QList<LiteratureNote> &literatureNotes,
    const QList<PendingLiteratureNote> &pendingLiteratureNotes)
{
    // The four kinds are laid end to end in the order that the other build cuts them apart again.
    // The last count is not passed on, as pending literature is whatever remains.
    QList<CardFieldItem> items;
    items.reserve(placedCards.size() + inboxCards.size() + literatureNotes.size() + pendingLiteratureNotes.size());
    for (const ZettelCard &card : placedCards)
        items.emplace_back(card);
    for (const UnplacedCard &card : inboxCards)
        items.emplace_back(card);
    for (const LiteratureNote &note : literatureNotes)
        items.emplace_back(note);
    for (const PendingLiteratureNote &note : pendingLiteratureNotes)
        items.emplace_back(note);
    return build(items, placedCards.size(), inboxCards.size(), literatureNotes.size());
}

// Expects the items in the order placed, inbox, literature, pending literature, with counts that
// add up to no more than the number of items.
CardFieldSearchIndex CardFieldSearchIndex::build(const QList<CardFieldItem> &items, qsizetype placedCount,
    qsizetype inboxCount, qsizetype literatureCount)
{
    MadeRecords made = makeRecords(items);

    // Moves the records out of the shared vector, so the ranges taken must not overlap.
    const auto take = [&made](size_t begin, size_t end, RecordList &records, std::vector<size_t> &hashes) {
        records.reserve(qsizetype(end - begin));
        hashes.reserve(end - begin);
        for (size_t i = begin; i < end; ++i) {
            records.append(std::move(made.records[i]));
            hashes.push_back(made.hashes[i]);
        }
    };
    // Placed and inbox cards together form the main list. With 5 placed, 2 inbox and 3 literature
    // items out of 12, main takes 0 to 6, literature 7 to 9 and pending literature 10 and 11.
    const size_t mainEnd = size_t(placedCount + inboxCount);
    const size_t literatureEnd = mainEnd + size_t(literatureCount);
    RecordList mainRecords;
    RecordList literatureRecords;
    RecordList pendingLiteratureRecords;
    std::vector<size_t> mainHashes;
    std::vector<size_t> literatureHashes;
    std::vector<size_t> pendingLiteratureHashes;
    take(0, mainEnd, mainRecords, mainHashes);
    take(mainEnd, literatureEnd, literatureRecords, literatureHashes);
    take(literatureEnd, made.records.size(), pendingLiteratureRecords, pendingLiteratureHashes);
    return assembleWithHashes(std::move(mainRecords), std::move(literatureRecords),
        std::move(pendingLiteratureRecords), mainHashes, literatureHashes, pendingLiteratureHashes);
}

CardFieldSearchIndex CardFieldSearchIndex::assemble(RecordList mainRecords, RecordList literatureRecords,
    RecordList pendingLiteratureRecords)
{
    // The hashes must be taken before the lists are moved into the call below, which leaves them
    // without their records.
    const std::vector<size_t> mainHashes = recordHashes(mainRecords);
    const std::vector<size_t> literatureHashes = recordHashes(literatureRecords);
    const std::vector<size_t> pendingLiteratureHashes = recordHashes(pendingLiteratureRecords);
    return assembleWithHashes(std::move(mainRecords), std::move(literatureRecords),
        std::move(pendingLiteratureRecords), mainHashes, literatureHashes, pendingLiteratureHashes);
}

// Expects each hash vector to match its list position by position, since the hash of a pending or
// hub record is picked from mainHashes by its place in the main list.
CardFieldSearchIndex CardFieldSearchIndex::assembleWithHashes(RecordList mainRecords, RecordList literatureRecords,
    RecordList pendingLiteratureRecords, const std::vector<size_t> &mainHashes,
    const std::vector<size_t> &literatureHashes, const std::vector<size_t> &pendingLiteratureHashes)
{
    CardFieldSearchIndex index;
    index.m_mainRecords = std::move(mainRecords);
    index.m_literatureRecords = std::move(literatureRecords);
    index.m_pendingLiteratureRecords = std::move(pendingLiteratureRecords);

    // The table by id and the scope lists read the records only, each
    // filling fields of its own, so they are made at once.
    std::vector<size_t> pendingHashes;
    std::vector<size_t> hubHashes;
    runConcurrentlyWhen(index.m_mainRecords.size() >= itemsWorthThreads,
        [&] {
            index.m_recordsByID = std::make_shared<const SearchRecordsByID>(index.m_mainRecords,
                index.m_literatureRecords, index.m_pendingLiteratureRecords);
        },
        [&] {
            // One pass in list order, so both partial lists keep the order of the main list. An
            // inbox record goes to the pending list, a hub to the hub list, and other placed
            // records to neither.
            for (qsizetype i = 0; i < index.m_mainRecords.size(); ++i) {
                const CardFieldSearchRecord &record = index.m_mainRecords.at(i);
                if (isInboxRecord(record)) {
                    index.m_pendingRecords.append(record);
                    pendingHashes.push_back(mainHashes[size_t(i)]);
                } else if (isHubRecord(record)) {
                    index.m_hubRecords.append(record);
                    hubHashes.push_back(mainHashes[size_t(i)]);
                }
            }
        });

    // The pending and hub hashes are filled by the second task above, so the signatures come after
    // the concurrent part.
    index.m_mainRecordsSignature = signatureOfHashes(mainHashes);
    index.m_pendingRecordsSignature = signatureOfHashes(pendingHashes);
    index.m_hubRecordsSignature = signatureOfHashes(hubHashes);
    index.m_literatureRecordsSignature = signatureOfHashes(literatureHashes);
    index.m_pendingLiteratureRecordsSignature = signatureOfHashes(pendingLiteratureHashes);
    return index;
}

// Gives the list as stored, before overrides and removals; a caller that needs current records has
// to apply those itself. The Index scope has no list of its own and reads the main one.
const RecordList &CardFieldSearchIndex::storedRecords(Scope scope) const
{
    switch (scope) {
    case Scope::main:
    case Scope::index:
        return m_mainRecords;
    case Scope::pending:
        return m_pendingRecords;
    case Scope::hubs:
        return m_hubRecords;
    case Scope::literature:
        return m_literatureRecords;
    case Scope::pendingLiterature:
        return m_pendingLiteratureRecords;
    }
    return m_mainRecords;
}

// This must pair scopes the way storedRecords does, or a search cache would take one list's
// signature for another's.
qint64 CardFieldSearchIndex::signature(Scope scope) const
{
    switch (scope) {
    case Scope::main:
    case Scope::index:
        return m_mainRecordsSignature;
    case Scope::pending:
        return m_pendingRecordsSignature;
    case Scope::hubs:
        return m_hubRecordsSignature;
    case Scope::literature:
        return m_literatureRecordsSignature;
    case Scope::pendingLiterature:
        return m_pendingLiteratureRecordsSignature;
    }
    return m_mainRecordsSignature;
}

// The order matters: an override holds the newest record and hides what the table has for the same
// id, and a removed id hides a table entry that is still there. The pointer leads into this
// index's own containers, so it must not be used after they change.
const CardFieldSearchRecord *CardFieldSearchIndex::effectiveRecordPointer(const ID &id) const
{
    if (const auto override = m_recordOverridesByID.constFind(id); override != m_recordOverridesByID.cend())
        return &*override;
    if (m_removedRecordIDs.contains(id))
        return nullptr;
    return m_recordsByID->find(id);
}

// Returns a copy, which stays usable after the index has changed or gone.
std::optional<CardFieldSearchRecord> CardFieldSearchIndex::effectiveRecord(const ID &id) const
{
    if (const CardFieldSearchRecord *record = effectiveRecordPointer(id))
        return *record;
    return std::nullopt;
}

QList<const CardFieldSearchRecord *> CardFieldSearchIndex::recordPointers(Scope scope,
    const std::optional<QList<ID>> &candidateIDs) const
{
    QList<const CardFieldSearchRecord *> result;
    // Given candidates decide both the choice and the order, and the scope plays no part then. Ids
    // without a current record are skipped, and an id given twice yields its record twice.
    if (candidateIDs) {
        result.reserve(candidateIDs->size());
        for (const ID &id : *candidateIDs) {
            if (const CardFieldSearchRecord *record = effectiveRecordPointer(id))
                result.append(record);
        }
        return result;
    }

    const RecordList &stored = storedRecords(scope);
    result.reserve(stored.size());
    // Asked once, so that an index without updates skips two hash lookups for each record.
    const bool updated = hasUpdates();
    for (const CardFieldSearchRecord &record : stored) {
        if (!updated) {
            result.append(&record);
            continue;
        }
        const ID id = record.id();
        if (const auto override = m_recordOverridesByID.constFind(id); override != m_recordOverridesByID.cend())
            result.append(&*override);
        else if (!m_removedRecordIDs.contains(id))
            result.append(&record);
    }
    return result;
}

std::shared_ptr<const CardFieldSearchScopeRecords> CardFieldSearchIndex::scopeRecords(Scope scope) const
{
    // Index and Main read the same stored list, so they share one slot and one set of records.
    const size_t slot = scope == Scope::index ? size_t(Scope::main) : size_t(scope);
    // Held while the records are made, so a second thread asking at the same time waits and then
    // finds them cached.
    const std::lock_guard lock(m_scopeRecordsCache->mutex);
    // A reference into the cache, not a copy: the assignment at the end fills the slot through it.
    std::shared_ptr<const CardFieldSearchScopeRecords> &cached = m_scopeRecordsCache->byScope.at(slot);
    if (cached)
        return cached;

    auto made = std::make_shared<CardFieldSearchScopeRecords>();
    // The result holds its own stored list and overrides, and its pointers lead into those. It can
    // therefore outlive the index as long as someone holds it. The removed ids are needed just
    // while the list is made.
    made->stored = storedRecords(scope);
    made->overrides = m_recordOverridesByID;
    made->records.reserve(size_t(made->stored.size()));
    const bool updated = hasUpdates();
    // Read as const, since iterating a shared Qt list as non-const would detach it and copy all
    // the records.
    for (const CardFieldSearchRecord &record : std::as_const(made->stored)) {
        if (!updated) {
            made->records.push_back(&record);
            continue;
        }
        const ID id = record.id();
        // Looked up in the result's own overrides, not in the index's, so that the pointer lasts
        // as long as the result.
        if (const auto override = made->overrides.constFind(id); override != made->overrides.cend())
            made->records.push_back(&*override);
        else if (!m_removedRecordIDs.contains(id))
            made->records.push_back(&record);
    }
    cached = std::move(made);
    return cached;
}

// Two indexes that share one table are spared the comparison of its contents. The signatures take
// part, so an index edited and then edited back differs from the original although its cards are
// the same.
bool CardFieldSearchIndex::operator==(const CardFieldSearchIndex &other) const
{
    return m_mainRecords == other.m_mainRecords && m_pendingRecords == other.m_pendingRecords
        && m_hubRecords == other.m_hubRecords && m_literatureRecords == other.m_literatureRecords
        && m_pendingLiteratureRecords == other.m_pendingLiteratureRecords
        && (m_recordsByID == other.m_recordsByID || *m_recordsByID == *other.m_recordsByID)
        && m_recordOverridesByID == other.m_recordOverridesByID && m_removedRecordIDs == other.m_removedRecordIDs
        && m_mainRecordsSignature == other.m_mainRecordsSignature
        && m_pendingRecordsSignature == other.m_pendingRecordsSignature
        && m_hubRecordsSignature == other.m_hubRecordsSignature
        && m_literatureRecordsSignature == other.m_literatureRecordsSignature
        && m_pendingLiteratureRecordsSignature == other.m_pendingLiteratureRecordsSignature;
}

RecordList CardFieldSearchIndex::records(Scope scope, const std::optional<QList<ID>> &candidateIDs) const
{
    // Without candidates or updates the stored list already is the answer and no record has to be
    // looked up.
    if (!candidateIDs && !hasUpdates())
        return storedRecords(scope);
    RecordList result;
    const QList<const CardFieldSearchRecord *> pointers = recordPointers(scope, candidateIDs);
    result.reserve(pointers.size());
    for (const CardFieldSearchRecord *record : pointers)
        result.append(*record);
    return result;
}

// Numbers the list a card belongs to, for comparing a card before and after an edit. Plain placed
// cards and hubs must stay 0 and 1: applyingCardEditOver recognises a change between them by the
// sum 1.
int CardFieldSearchIndex::listBucket(const CardFieldItem &item)
{
    switch (item.kind()) {
    case CardFieldItem::Kind::placed:
        return isHubItem(item) ? 1 : 0;
    case CardFieldItem::Kind::unplaced:
        return 2;
    case CardFieldItem::Kind::literature:
        return 3;
    case CardFieldItem::Kind::pendingLiterature:
        return 4;
    }
    return 0;
}

// Finds the ids under which the index still holds an earlier form of this card. If the current id
// is live, that is the one. Otherwise the card may have been filed under another id, and the lists
// are scanned for the same card. The result is empty for a card that is new to the index.
QSet<ID> CardFieldSearchIndex::staleRecordIDs(const CardFieldItem &item) const
{
    const ID id = item.id();
    if (m_recordOverridesByID.contains(id))
        return {id};
    if (!m_removedRecordIDs.contains(id) && m_recordsByID->contains(id))
        return {id};

    QSet<ID> stale;
    // The pending and hub lists are left out because their records also stand in the main list.
    for (const RecordList *list : {&m_mainRecords, &m_literatureRecords, &m_pendingLiteratureRecords}) {
        for (const CardFieldSearchRecord &record : *list) {
            if (record.item.isSameCard(item))
                stale.insert(record.id());
        }
    }
    return stale;
}

// Puts the record over the stored ones of the same card, matched by kind and card id, in all five
// lists, because a record in the pending or hub list is also held by the main list. No position
// changes.
void CardFieldSearchIndex::replaceStoredRecords(const CardFieldSearchRecord &record)
{
    const CardFieldItem::Kind kind = record.item.kind();
    const QString &cardID = record.item.cardID();
    bool replaced = false;
    for (RecordList *list : {&m_mainRecords, &m_pendingRecords, &m_hubRecords, &m_literatureRecords,
             &m_pendingLiteratureRecords}) {
        for (qsizetype i = 0; i < list->size(); ++i) {
            const CardFieldSearchRecord &stored = list->at(i);
            if (stored.item.kind() == kind && stored.item.cardID() == cardID) {
                (*list)[i] = record;
                replaced = true;
            }
        }
    }
    // The table by id names records by their positions, which stay.
    if (replaced)
        m_recordsByID = m_recordsByID->sharingLists(m_mainRecords, m_literatureRecords, m_pendingLiteratureRecords);
}

// Marks all lists as changed, even those an update left alone, by a step of one instead of hashing
// every record again. A search cache then sees a new signature and stops narrowing its earlier
// results.
void CardFieldSearchIndex::raiseSignatures()
{
    // Copies of an index share this cache through its pointer. Without a new one, the changed copy
    // would hand out the scope records of the index it was copied from, or fill that index's cache
    // with its own.
    m_scopeRecordsCache = std::make_shared<ScopeRecordsCache>();
    m_mainRecordsSignature = nextRecordListSignature(m_mainRecordsSignature);
    m_pendingRecordsSignature = nextRecordListSignature(m_pendingRecordsSignature);
    m_hubRecordsSignature = nextRecordListSignature(m_hubRecordsSignature);
    m_literatureRecordsSignature = nextRecordListSignature(m_literatureRecordsSignature);
    m_pendingLiteratureRecordsSignature = nextRecordListSignature(m_pendingLiteratureRecordsSignature);
}

// Makes the three main lists anew in the order of the given ids, taking each current record from
// this index. The override for a new card must therefore be in place before the call. Ids without
// a record are dropped. The overrides and removed ids stay, as the table by id is not made again.
CardFieldSearchIndex CardFieldSearchIndex::withListsRebuiltFrom(const QList<ID> &mainIDs,
    const QList<ID> &literatureIDs, const QList<ID> &pendingLiteratureIDs) const
{
    CardFieldSearchIndex index = *this;
    const auto rebuilt = [this](const QList<ID> &ids) {
        RecordList records;
        records.reserve(ids.size());
        for (const ID &id : ids) {
            if (std::optional<CardFieldSearchRecord> record = effectiveRecord(id))
                records.append(std::move(*record));
        }
        return records;
    };
    index.m_mainRecords = rebuilt(mainIDs);
    index.m_literatureRecords = rebuilt(literatureIDs);
    index.m_pendingLiteratureRecords = rebuilt(pendingLiteratureIDs);
    // Both partial lists are filtered from the main list just rebuilt, so this has to come after
    // it.
    index.m_pendingRecords = recordsWhere(index.m_mainRecords, isInboxRecord);
    index.m_hubRecords = recordsWhere(index.m_mainRecords, isHubRecord);
    index.raiseSignatures();
    return index;
}

// Works out by itself which records the item supersedes; the overload below takes that id from the
// caller and saves the possible scan.
CardFieldSearchIndex CardFieldSearchIndex::replacingRecord(const CardFieldItem &item, const QList<ID> &mainIDs,
    const QList<ID> &literatureIDs, const QList<ID> &pendingLiteratureIDs) const
{
    return replacingStaleRecords(item, staleRecordIDs(item), mainIDs, literatureIDs, pendingLiteratureIDs);
}

CardFieldSearchIndex CardFieldSearchIndex::replacingRecord(const CardFieldItem &item,
    const std::optional<ID> &replacedID, const QList<ID> &mainIDs, const QList<ID> &literatureIDs,
    const QList<ID> &pendingLiteratureIDs) const
{
    QSet<ID> stale;
    // Without a replaced id nothing is marked as removed, and the item is simply added or updated
    // under its own id.
    if (replacedID)
        stale.insert(*replacedID);
    return replacingStaleRecords(item, stale, mainIDs, literatureIDs, pendingLiteratureIDs);
}

CardFieldSearchIndex CardFieldSearchIndex::replacingStaleRecords(const CardFieldItem &item, const QSet<ID> &stale,
    const QList<ID> &mainIDs, const QList<ID> &literatureIDs, const QList<ID> &pendingLiteratureIDs) const
{
    const ID id = item.id();
    CardFieldSearchIndex updated = *this;
    // The superseded ids go first and the item's id is restored after them. If a card keeps its
    // id, that id is removed here and then made live again; if it moves from one id to another,
    // the old one stays removed and the new one gets the override.
    for (const ID &staleID : stale) {
        updated.m_recordOverridesByID.remove(staleID);
        updated.m_removedRecordIDs.insert(staleID);
    }
    updated.m_recordOverridesByID.insert(id, CardFieldSearchRecord::make(item));
    updated.m_removedRecordIDs.remove(id);
    return updated.withListsRebuiltFrom(mainIDs, literatureIDs, pendingLiteratureIDs);
}

CardFieldSearchIndex CardFieldSearchIndex::insertingRecord(const CardFieldItem &item, const QList<ID> &mainIDs,
    const QList<ID> &literatureIDs, const QList<ID> &pendingLiteratureIDs) const
{
    const ID id = item.id();
    CardFieldSearchIndex updated = *this;
    // Nothing is superseded here, except an override already standing under the same id. The id
    // may have been removed earlier, so it is taken off the removed ones.
    updated.m_recordOverridesByID.insert(id, CardFieldSearchRecord::make(item));
    updated.m_removedRecordIDs.remove(id);
    return updated.withListsRebuiltFrom(mainIDs, literatureIDs, pendingLiteratureIDs);
}

// Moves or adds one placed card without rebuilding the lists. A negative removed position means
// that nothing is taken out, and then no replaced id may be given. The inserted position counts in
// the list after the removal: to move the first of three cards to the end, pass 0 and 2. When the
// arguments do not fit this index, the result is empty and the index is unchanged.
std::optional<CardFieldSearchIndex> CardFieldSearchIndex::movingPlacedRecord(const CardFieldItem &item,
    const std::optional<ID> &replacedID, qsizetype removedPosition, qsizetype insertedPosition,
    const std::function<qsizetype(const QString &)> &positionAfter) const
{
    // The placed cards lead the main list in box order.
    const bool removedInPlace = removedPosition < 0
        ? !replacedID
        : replacedID && removedPosition < m_mainRecords.size() && m_mainRecords.at(removedPosition).id() == *replacedID;
    if (!removedInPlace || item.kind() != CardFieldItem::Kind::placed)
        return std::nullopt;

    const ID id = item.id();
    CardFieldSearchIndex updated = *this;
    // Done before the new id is set, so that a card keeping its id ends up live.
    if (replacedID) {
        updated.m_recordOverridesByID.remove(*replacedID);
        updated.m_removedRecordIDs.insert(*replacedID);
    }
    const CardFieldSearchRecord record = CardFieldSearchRecord::make(item);
    updated.m_recordOverridesByID.insert(id, record);
    updated.m_removedRecordIDs.remove(id);

    RecordList &main = updated.m_mainRecords;
    if (removedPosition >= 0)
        main.removeAt(removedPosition);
    // The bound is checked after the removal, because the list is then one shorter; the
    // half-changed copy is simply dropped.
    if (insertedPosition < 0 || insertedPosition > main.size())
        return std::nullopt;
    main.insert(insertedPosition, record);

    // The hubs keep box order.
    RecordList &hubs = updated.m_hubRecords;
    // Takes out the card under its old and its new id, so that it cannot stand in the list twice
    // when it goes back in below.
    hubs.removeIf([&](const CardFieldSearchRecord &hub) {
        return hub.id() == id || (replacedID && hub.id() == *replacedID);
    });
    if (isHubRecord(record)) {
        // A binary search, so positionAfter has to give rising positions along the remaining hubs.
        // With hubs at 3, 8 and 15 and the card inserted at 10, two hubs come before it and it
        // becomes the third.
        const auto place = std::partition_point(hubs.cbegin(), hubs.cend(),
            [&](const CardFieldSearchRecord &hub) { return positionAfter(hub.id().id) < insertedPosition; });
        hubs.insert(place - hubs.cbegin(), record);
    }
    updated.raiseSignatures();
    return updated;
}

// Expects the position to hold exactly this placed card, and gives an empty result otherwise.
std::optional<CardFieldSearchIndex> CardFieldSearchIndex::removingPlacedRecord(const ID &removedID,
    qsizetype removedPosition) const
{
    if (removedID.kind != CardFieldItem::Kind::placed || removedPosition < 0 || removedPosition >= m_mainRecords.size()
        || m_mainRecords.at(removedPosition).id() != removedID)
        return std::nullopt;
    CardFieldSearchIndex updated = *this;
    updated.m_recordOverridesByID.remove(removedID);
    // The table by id still has the record, so this entry is what hides it from lookups.
    updated.m_removedRecordIDs.insert(removedID);
    updated.m_mainRecords.removeAt(removedPosition);
    updated.m_hubRecords.removeIf([&](const CardFieldSearchRecord &hub) { return hub.id() == removedID; });
    updated.raiseSignatures();
    return updated;
}

std::optional<CardFieldSearchIndex> CardFieldSearchIndex::removingInboxRecord(const ID &removedID) const
{
    if (removedID.kind != CardFieldItem::Kind::unplaced)
        return std::nullopt;
    // Inbox records close the main list, so they are looked for from its end.
    const auto onlyPositionIn = [&](const RecordList &records) {
        qsizetype found = -1;
        for (qsizetype i = records.size() - 1; i >= 0; --i) {
            if (records.at(i).id() != removedID)
                continue;
            // A second match also gives -1, so a position is returned when the id stands in the
            // list exactly once.
            if (found >= 0)
                return qsizetype(-1);
            found = i;
        }
        return found;
    };
    const qsizetype mainPosition = onlyPositionIn(m_mainRecords);
    const qsizetype pendingPosition = onlyPositionIn(m_pendingRecords);
    // The record must be found once in both lists, or they would no longer hold the same inbox
    // cards after the removal.
    if (mainPosition < 0 || pendingPosition < 0)
        return std::nullopt;
    CardFieldSearchIndex updated = *this;
    updated.m_recordOverridesByID.remove(removedID);
    updated.m_removedRecordIDs.insert(removedID);
    updated.m_mainRecords.removeAt(mainPosition);
    updated.m_pendingRecords.removeAt(pendingPosition);
    updated.raiseSignatures();
    return updated;
}

// Adds an inbox card at the same relative place in both lists. With 10 main records, 7 of them
// placed, the inbox has 3, and inbox position 1 means place 8 in the main list and place 1 in the
// pending one. The result is empty if the id is already live, the position is out of range, or the
// two lists disagree on the number of inbox cards.
std::optional<CardFieldSearchIndex> CardFieldSearchIndex::insertingInboxRecord(const CardFieldItem &item,
    qsizetype placedCount, qsizetype inboxPosition) const
{
    const ID id = item.id();
    // The inbox records close the main list and make up the pending list.
    const qsizetype inboxCount = m_mainRecords.size() - placedCount;
    if (item.kind() != CardFieldItem::Kind::unplaced || effectiveRecordPointer(id) || inboxCount < 0
        || inboxCount != m_pendingRecords.size() || inboxPosition < 0 || inboxPosition > inboxCount)
        return std::nullopt;
    const CardFieldSearchRecord record = CardFieldSearchRecord::make(item);
    CardFieldSearchIndex updated = *this;
    updated.m_recordOverridesByID.insert(id, record);
    updated.m_removedRecordIDs.remove(id);
    updated.m_mainRecords.insert(placedCount + inboxPosition, record);
    updated.m_pendingRecords.insert(inboxPosition, record);
    updated.raiseSignatures();
    return updated;
}

CardFieldSearchIndex CardFieldSearchIndex::applyingCardEdit(const CardFieldItem &item) const
{
    return applyingCardEditOver(item, staleRecordIDs(item));
}

CardFieldSearchIndex CardFieldSearchIndex::applyingCardEdit(const CardFieldItem &item, const ID &replacedID) const
{
    return applyingCardEditOver(item, QSet<ID>{replacedID});
}

// Chooses the cheapest way that keeps the lists right. If the card keeps its id and its list, an
// override is enough. If it became a hub or stopped being one, the hub list changes as well. In
// the other cases, such as a new id, the stored records themselves are replaced.
CardFieldSearchIndex CardFieldSearchIndex::applyingCardEditOver(const CardFieldItem &item, const QSet<ID> &stale) const
{
    const ID id = item.id();
    const CardFieldSearchRecord newRecord = CardFieldSearchRecord::make(item);

    // The one superseded card's record is found by its id (its current
    // record always sits in the same stored lists as the stored one); a scan
    // is needed only when several records are superseded.
    std::optional<CardFieldSearchRecord> oldRecord;
    if (stale.size() == 1) {
        if (const CardFieldSearchRecord *current = effectiveRecordPointer(*stale.cbegin()))
            oldRecord = *current;
    } else {
        // Also reached when nothing is superseded; no id matches then and the old record stays
        // empty. With several superseded ids, the first one met serves as the old record.
        for (const RecordList *list : {&m_mainRecords, &m_literatureRecords, &m_pendingLiteratureRecords}) {
            for (const CardFieldSearchRecord &record : *list) {
                if (stale.contains(record.id())) {
                    oldRecord = record;
                    break;
                }
            }
            if (oldRecord)
                break;
        }
    }

    CardFieldSearchIndex updated = *this;
    const bool quickForm = stale.size() == 1 && stale.contains(id) && oldRecord
        && listBucket(oldRecord->item) == listBucket(item);
    if (quickForm) {
        // The stored lists keep the old record; the override shadows it in
        // every search.
        updated.m_recordOverridesByID.insert(id, newRecord);
        updated.m_removedRecordIDs.remove(id);
        // Except a long card's: the stored record holds the whole earlier
        // card, its body and references beside its folded text, tens of
        // megabytes beside the saved one until the next full build. Copying
        // the lists costs far less than that card's save.
        if (oldRecord->item.body().size() >= LongCardBody::everyTableReplacedLength)
            updated.replaceStoredRecords(newRecord);
        updated.raiseSignatures();
        return updated;
    }

    // A placed card that became a hub or stopped being one stays where it is
    // in the main list (the override shadows its record there); only the
    // short hub list changes, which keeps the main list's order.
    const int oldBucket = oldRecord ? listBucket(oldRecord->item) : -1;
    const int newBucket = listBucket(item);
    // The sum is 1 for a change from 0 to 1 or back. It would also be 1 for no old record (-1) and
    // an inbox card (2), which the test for an old record rules out.
    if (stale.size() == 1 && stale.contains(id) && oldRecord && oldBucket + newBucket == 1) {
        RecordList &hubs = updated.m_hubRecords;
        if (newBucket == 1) {
            QSet<ID> hubIDs;
            hubIDs.reserve(hubs.size());
            for (const CardFieldSearchRecord &hub : std::as_const(hubs))
                hubIDs.insert(hub.id());
            // Counts the hubs that stand before the card in the main list, which is its place
            // among the hubs. If the main list holds hub A, this card and hub C, the count is 1
            // and the card goes between them.
            qsizetype before = 0;
            for (const CardFieldSearchRecord &record : m_mainRecords) {
                const ID recordID = record.id();
                if (recordID == id)
                    break;
                if (hubIDs.contains(recordID))
                    ++before;
            }
            hubs.insert(before, newRecord);
        } else {
            hubs.removeIf([&](const CardFieldSearchRecord &hub) { return hub.id() == id; });
        }
        updated.m_recordOverridesByID.insert(id, newRecord);
        updated.m_removedRecordIDs.remove(id);
        updated.raiseSignatures();
        return updated;
    }

    // Overwrites the superseded records where they stand, so the order of a list does not change.
    const auto replaceStale = [&](RecordList &records) {
        for (CardFieldSearchRecord &record : records) {
            if (stale.contains(record.id()))
                record = newRecord;
        }
    };
    replaceStale(updated.m_mainRecords);
    replaceStale(updated.m_pendingRecords);
    replaceStale(updated.m_literatureRecords);
    replaceStale(updated.m_pendingLiteratureRecords);

    // If the card's being a hub has not changed, its place in the hub list holds and it is
    // replaced there. Otherwise the hub list is filtered again from the main list, which must
    // already have the new record.
    const bool wasHub = oldRecord && isHubRecord(*oldRecord);
    if (wasHub == isHubItem(item))
        replaceStale(updated.m_hubRecords);
    else
        updated.m_hubRecords = recordsWhere(updated.m_mainRecords, isHubRecord);

    // Superseded ids are removed before the new override goes in, so an id that is both old and
    // new stays live.
    for (const ID &staleID : stale) {
        updated.m_recordOverridesByID.remove(staleID);
        updated.m_removedRecordIDs.insert(staleID);
    }
    updated.m_recordOverridesByID.insert(id, newRecord);
    updated.m_removedRecordIDs.remove(id);
    updated.raiseSignatures();
    return updated;
}

} // namespace sarvinel
