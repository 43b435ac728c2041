/*
 * Holds an index of a vault's cards and notes in a data block that copies of the index share, and
 * answers lookups from its tables. buildVaultIndex fills a block from sources, and
 * rebuildFromCardLists fills a new one from edited lists and leaves the index it is called on as
 * it was. Both go through deriveFromCardLists, which first puts the card lists in order and then
 * either derives the tables whole or, when told that a single placed card changed, patches those
 * of the earlier index. The derivations run side by side, so where one reads another's result, the
 * order of the steps matters.
 */
#include "index/VaultIndex.h"

#include "index/BackgroundRelease.h"
#include "platform/ParallelWork.h"
#include "index/VaultValidation.h"
#include "model/CardOrders.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

namespace sarvinel {

namespace {

using ID = CardFieldItem::ID;

// Lookup tables keep the first value for a repeated key.
template<typename Value>
void insertFirst(QHash<QString, Value> &table, const QString &key, const Value &value)
{
    // QHash::insert replaces the value of a key it already holds, so this test is what lets the
    // earlier value win: for ids a, b, a at positions 0, 1, 2 the key a stays at 0.
    if (!table.contains(key))
        table.insert(key, value);
}

// Uuids that differ only in letter case or in the blanks around them share one key. A lookup in
// the uuid tables has to pass its uuid through the same steps, or it misses. A blank uuid gives an
// empty key.
QString uuidKey(const QString &uuid)
{
    return trimBlanksAndLineEnds(uuid).toLower();
}

} // namespace

// A default index shares the block of the empty one, so d can be read without a null test.
// buildVaultIndex makes its result from a block of its own and must not default-construct an
// index: that would enter empty() again while its static is still being made.
VaultIndex::VaultIndex()
    : d(empty().d)
{
}

const VaultIndex &VaultIndex::empty()
{
    // Made at the first call, and once even if several threads make that call together.
    static const VaultIndex emptyIndex = buildVaultIndex(VaultIndexSources{});
    return emptyIndex;
}

// Reads data.indexedCards, so makeIndexedCards has to have run. Both tables keep the first card
// filed under a key, which makes the order of that list decide between duplicates.
void VaultIndex::deriveIndexedCardTables(Data &data)
{
    data.indexedCardsByID.clear();
    data.indexedCardsByID.reserve(data.indexedCards.size());
    data.indexedCardsByZettelID.clear();
    data.indexedCardsByZettelID.reserve(data.cards.size());
    for (const VaultIndexedCard &card : std::as_const(data.indexedCards)) {
        const VaultIndexedCardID key = card.key();
        // The key here is a card id with its kind, not a string, so insertFirst does not fit and
        // its test is written out.
        if (!data.indexedCardsByID.contains(key))
            data.indexedCardsByID.insert(key, card);
        // Cards of the other kinds have no entry by address, which is why this table reserves room
        // for the placed cards alone. The address is lower-cased here, so a lookup must lower-case
        // its own.
        if (const ZettelCard *placed = card.item().placedCard())
            insertFirst(data.indexedCardsByZettelID, placed->zettelID.toLower(), card);
    }
}

// The tables file positions in data.cards, so that list must have its final order before this runs
// and must not change while the threads read it. Of two cards with the same key, the one earlier
// in box order is found.
void VaultIndex::derivePlacedCardTables(Data &data)
{
    // Each table is filled on a thread of its own.
    runConcurrentlyWhen(data.cards.size() >= itemsWorthThreads,
        [&] {
            PlacedCardTable::Positions byID;
            byID.reserve(data.cards.size());
            for (qsizetype position = 0; position < data.cards.size(); ++position)
                insertFirst(byID, data.cards.at(position).id, position);
            data.cardsByID = PlacedCardTable(std::move(byID), data.cards);
        },
        [&] {
            PlacedCardTable::Positions byZettelID;
            byZettelID.reserve(data.cards.size());
            data.occupiedZettelIDs.clear();
            data.occupiedZettelIDs.reserve(data.cards.size());
            for (qsizetype position = 0; position < data.cards.size(); ++position) {
                const QString zettelKey = data.cards.at(position).zettelID.toLower();
                insertFirst(byZettelID, zettelKey, position);
                // Filed beside the address table because both use the same lower-cased key, which
                // is then made once per card.
                data.occupiedZettelIDs.insert(zettelKey);
            }
            data.cardsByZettelID = PlacedCardTable(std::move(byZettelID), data.cards);
        },
        [&] {
            PlacedCardTable::Positions byUUID;
            byUUID.reserve(data.cards.size());
            for (qsizetype position = 0; position < data.cards.size(); ++position) {
                const ZettelCard &card = data.cards.at(position);
                if (!card.uuid)
                    continue;
                const QString key = uuidKey(*card.uuid);
                // Cards with a blank uuid would all meet under the empty key, and the first of
                // them would answer for the rest, so they are left out.
                if (!key.isEmpty())
                    insertFirst(byUUID, key, position);
            }
            data.cardsByUUID = PlacedCardTable(std::move(byUUID), data.cards);

            data.literatureNotesByUUID.clear();
            data.literatureNotesByUUID.reserve(data.literatureNotes.size());
            for (const LiteratureNote &note : std::as_const(data.literatureNotes))
                insertFirst(data.literatureNotesByUUID, uuidKey(note.uuid), note);
            data.pendingLiteratureNotesByUUID.clear();
            data.pendingLiteratureNotesByUUID.reserve(data.pendingLiteratureNotes.size());
            for (const PendingLiteratureNote &note : std::as_const(data.pendingLiteratureNotes))
                insertFirst(data.pendingLiteratureNotesByUUID, uuidKey(note.uuid), note);
        });
}

namespace {

// The position after the change of a card of the box before it, by id.
std::function<qsizetype(const QString &)> positionAfterChange(const PlacedCardTable &before,
    const VaultIndex::PlacedCardChange &change)
{
    // The table is held by reference and the change by copy: the function must not outlive the
    // table. An id the earlier box did not hold is handed on as position -1.
    return [&before, change](const QString &id) { return change.positionAfter(before.positions().value(id, -1)); };
}

} // namespace

// Sorts first, since the derivations rely on the order of the lists. The patch needs both the
// earlier data and the change; with the earlier data alone, it still spares the sorting of
// untouched lists. On the patch path searchIndex runs beside the patching of the tables, so such a
// callback may read the card lists but not data.indexedCards. The callback of buildVaultIndex does
// read them, which works because it passes no earlier data and so gets the full derivation.
void VaultIndex::deriveFromCardLists(Data &data, const std::function<CardFieldSearchIndex(const Data &)> &searchIndex,
    const EditedCardFiles *edited, const QList<VaultIndexDiagnostic> *previous, const Data *before,
    const PlacedCardChange *change)
{
    const bool patchPlaced = before && change;
    // A list still shared with the index patched from is sorted.
    const auto sorted = [&](const auto &list, const auto Data::*member) {
        // Copies of a QList share one buffer until one of them is written to, so the same address
        // and size mean the list was passed on untouched, in the order the earlier index gave it.
        // The earlier data keeps its buffer alive, so the address cannot have been reused for
        // another list. An equal list in a buffer of its own is simply sorted again.
        return before && list.constData() == (before->*member).constData() && list.size() == (before->*member).size();
    };
    runConcurrentlyWhen(data.cards.size() + data.unplacedCards.size() >= itemsWorthThreads,
        [&] {
            // With a patch the placed cards are taken as they come: the caller must hand them over
            // in box order, with the change already made in them, as the positions in the change
            // count on that.
            if (!patchPlaced)
                sortCardsInBoxOrder(data.cards.listToBuild());
        },
        [&] {
            if (!sorted(data.unplacedCards, &Data::unplacedCards))
                sortInboxCards(data.unplacedCards);
        },
        [&] {
            if (!sorted(data.literatureNotes, &Data::literatureNotes))
                sortLiteratureNotes(data.literatureNotes);
        },
        [&] {
            if (!sorted(data.pendingLiteratureNotes, &Data::pendingLiteratureNotes))
                sortPendingLiteratureNotes(data.pendingLiteratureNotes);
        });
    // The four lists have their final order from here on; positions taken from them go into the
    // tables.
    if (patchPlaced)
        patchFromPlacedCardChange(data, searchIndex, edited, previous, *before, *change);
    else
        deriveFromSortedLists(data, searchIndex, edited, previous);
}

void VaultIndex::deriveFromSortedLists(Data &data, const std::function<CardFieldSearchIndex(const Data &)> &searchIndex,
    const EditedCardFiles *edited, const QList<VaultIndexDiagnostic> *previous)
{
    // Every step reads only the sorted lists and what the build was given,
    // and writes fields of its own; a step that reads another's fields runs
    // after it on the same thread. The longest chain comes first, so that
    // it starts at once.
    runConcurrently(
        [&] {
            // Made before the two steps below are started, because the lookup tables, and the
            // search index of a first build, are filled from these cards.
            data.indexedCards
                = makeIndexedCards(data.cards, data.unplacedCards, data.literatureNotes, data.pendingLiteratureNotes);
            runConcurrentlyWhen(data.indexedCards.size() >= itemsWorthThreads,
                [&] { data.cardFieldSearchIndex = searchIndex(data); }, [&] { deriveIndexedCardTables(data); });
        },
        [&] { data.anchorProjection = makeAnchorRecords(data.cards); },
        [&] { deriveDiagnostics(data, edited, previous); },
        [&] { data.vaultMapProjection = DeferredVaultMapProjection::ofLists(data.cards, data.literatureNotes); },
        [&] { data.neighborhoodProjection = makeNeighborhoodProjectionOfBoxOrder(data.cards); },
        [&] {
            // The Index entries are resolved through the address table, so it has to be filled
            // first on this same thread.
            derivePlacedCardTables(data);
            data.indexEntryProjection = makeIndexEntryProjection(data.indexEntries, data.cardsByZettelID);
        },
        [&] { data.contextProjection = makeContextProjectionOfBoxOrder(data.cards); },
        [&] {
            data.cardLinks = CardLinkTable::of(data.cards, data.unplacedCards, data.literatureNotes,
                data.pendingLiteratureNotes);
        });
}

// The two positions of a change belong to different lists: removed counts in the box before,
// inserted in the box after, and a negative one means that no card left or joined. In a box a, b,
// c, d, moving a to the end is removed 0 and inserted 3, since a stands at 3 once b, c and d have
// moved up.
void VaultIndex::patchFromPlacedCardChange(Data &data,
    const std::function<CardFieldSearchIndex(const Data &)> &searchIndex, const EditedCardFiles *edited,
    const QList<VaultIndexDiagnostic> *previous, const Data &before, const PlacedCardChange &change)
{
    // The link table follows the change of one placed card; with other
    // lists changed too, or after many changes, a table of the lists is made.
    const auto same = [](const auto &list, const auto &other) {
        return list.constData() == other.constData() && list.size() == other.size();
    };
    // The link table is settled before the parallel steps start, because the patch of the map
    // reads it, and so do the diagnostics after an edit.
    bool linksPatched = false;
    if (same(data.unplacedCards, before.unplacedCards) && same(data.literatureNotes, before.literatureNotes)
        && same(data.pendingLiteratureNotes, before.pendingLiteratureNotes)) {
        // A card that moved or was edited appears in both lists: its earlier entry goes out by the
        // id it had in the old box, and its present links come in from the new one. A change that
        // only removes leaves the second list empty, one that only inserts the first.
        QList<ID> removed;
        if (change.removed >= 0)
            removed.append(ID::placed(before.cards.at(change.removed).id));
        QList<CardLinkTable::Entry> added;
        if (change.inserted >= 0)
            added.append(CardLinkTable::entryOf(CardFieldItem(data.cards.at(change.inserted))));
        data.cardLinks = before.cardLinks.changing(removed, added);
        // A patched table that asks to be remade is dropped again just below, in favour of one
        // made from the four lists.
        linksPatched = !data.cardLinks.wantsRemaking();
    }
    if (!linksPatched)
        data.cardLinks
            = CardLinkTable::of(data.cards, data.unplacedCards, data.literatureNotes, data.pendingLiteratureNotes);

    // Null stands for no card on that side. Both pointers lead into the lists themselves and hold
    // only while those lists stay as they are, which covers the steps below that capture them.
    const ZettelCard *removed = change.removed >= 0 ? &before.cards.at(change.removed) : nullptr;
    const ZettelCard *inserted = change.inserted >= 0 ? &data.cards.at(change.inserted) : nullptr;
    // Every step below writes fields of its own; the Index-entry projection
    // and the map's patch read the patched tables and so run after them.
    runConcurrently(
        [&] {
            // The inserted position fits as it is, because the projection takes the removed card
            // out before it puts the new one in, and so counts in the same list as data.cards.
            data.anchorProjection = before.anchorProjection.movingCards(change.removed, inserted, change.inserted);
        },
        [&] { data.cardFieldSearchIndex = searchIndex(data); },
        [&] { deriveDiagnostics(data, edited, previous); },
        [&] {
            patchTables(data, before, change);
            runConcurrently(
                [&] {
                    data.indexEntryProjection = makeIndexEntryProjection(data.indexEntries, data.cardsByZettelID);
                },
                [&] {
                    // The patch gives what a build of the changed lists
                    // gives, so a projection not read yet waits for them.
                    if (!before.vaultMapProjection.isMade()) {
                        // Asking the earlier projection for its value here would mean making a
                        // whole map just to patch it.
                        data.vaultMapProjection
                            = DeferredVaultMapProjection::ofLists(data.cards, data.literatureNotes);
                        return;
                    }
                    data.vaultMapProjection = DeferredVaultMapProjection(
                        before.vaultMapProjection.value().movingCards(removed, change.removed, inserted,
                            change.inserted, data.cardsByID, data.cardsByZettelID, data.literatureNotes,
                            data.cardLinks));
                });
        },
        [&] {
            // The earlier id table gives both the positions and the stamps of the other cards,
            // which are the same cards before and after. The new table would not do here, as it is
            // being patched on another thread at this time.
            data.contextProjection = before.contextProjection.movingCards(removed, inserted, change.inserted,
                positionAfterChange(before.cardsByID, change), before.cardsByID);
        },
        [&] { data.neighborhoodProjection = before.neighborhoodProjection.movingCards(change, data.cards); });
}

// A rebuild hands over the earlier diagnostics whether or not it knows the edited files, so it is
// the edited files that decide: with them the earlier list is carried forward, without them
// everything is checked anew.
void VaultIndex::deriveDiagnostics(Data &data, const EditedCardFiles *edited,
    const QList<VaultIndexDiagnostic> *previous)
{
    if (edited && previous) {
        data.diagnostics = vaultDiagnosticsAfterEdit(*previous, *edited, data.parseDiagnostics, data.cards,
            data.unplacedCards, data.literatureNotes, data.pendingLiteratureNotes, data.bibliography,
            &data.cardLinks);
        return;
    }
    data.diagnostics = vaultDiagnostics(data.parseDiagnostics, data.cards, data.unplacedCards, data.literatureNotes,
        data.pendingLiteratureNotes, data.bibliography);
}

VaultIndex buildVaultIndex(VaultIndexSources sources)
{
    auto data = std::make_shared<VaultIndex::Data>();
    data->cards = std::move(sources.placedCards);
    data->unplacedCards = std::move(sources.inboxCards);
    data->literatureNotes = std::move(sources.literatureNotes);
    data->pendingLiteratureNotes = std::move(sources.pendingLiteratureNotes);
    data->indexEntries = std::move(sources.indexEntries);
    // Sorted here because deriveFromCardLists leaves the Index entries alone. A rebuild copies
    // them from an index in which they are already in order.
    sortIndexEntries(data->indexEntries);
    data->sourceVaultURL = std::move(sources.sourceVaultURL);
    data->bibliography = std::move(sources.bibliography);
    data->parseDiagnostics = std::move(sources.parseDiagnostics);
    // A list of the card files is made a set beside the build.
    runConcurrentlyWhen(data->cards.size() >= itemsWorthThreads,
        [&] {
            VaultIndex::deriveFromCardLists(*data, [](const VaultIndex::Data &sorted) {
                // The search records share the indexed cards' items.
                QList<CardFieldItem> items;
                items.reserve(sorted.indexedCards.size());
                for (const VaultIndexedCard &card : sorted.indexedCards)
                    items.append(card.item());
                return CardFieldSearchIndex::build(items, sorted.cards.size(), sorted.unplacedCards.size(),
                    sorted.literatureNotes.size());
            });
        },
        [&] {
            // A ready set wins over a list when both are given. With neither, the set has to wait
            // for the indexed cards and is made after this block.
            if (sources.cardDocumentURLs)
                data->cardDocumentURLs = std::move(*sources.cardDocumentURLs);
            else if (sources.cardDocumentURLList)
                data->cardDocumentURLs = QSet<QString>(sources.cardDocumentURLList->cbegin(),
                    sources.cardDocumentURLList->cend());
        });
    // The set may have been moved out above, but an optional whose value was moved from still
    // counts as holding one, so this test still tells what the caller gave. It stands after the
    // parallel block because it reads the indexed cards made there.
    if (!sources.cardDocumentURLs && !sources.cardDocumentURLList) {
        data->cardDocumentURLs.reserve(data->indexedCards.size());
        for (const VaultIndexedCard &card : std::as_const(data->indexedCards))
            data->cardDocumentURLs.insert(card.fileURL());
    }
    return VaultIndex(releasedInBackground<VaultIndex::Data>(std::move(data)));
}

// Finds placed cards only and hands back a copy, which stays good after the index is gone. No id
// and an unknown id both give nothing; where two cards share an id, the first in box order is
// returned.
std::optional<ZettelCard> VaultIndex::card(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    if (const ZettelCard *found = d->cardsByID.pointer(*id))
        return *found;
    return std::nullopt;
}

// The kind is part of the key, so a note with the same id text is not mistaken for the unplaced
// card. The item is asked for its card before that is dereferenced, since an item of another kind
// has none to give. The two lookups of notes below work the same way.
std::optional<UnplacedCard> VaultIndex::unplacedCard(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto found = d->indexedCardsByID.constFind(ID::unplaced(*id));
    if (found == d->indexedCardsByID.cend() || !found->item().unplacedCard())
        return std::nullopt;
    return *found->item().unplacedCard();
}

std::optional<LiteratureNote> VaultIndex::literatureNote(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto found = d->indexedCardsByID.constFind(ID::literature(*id));
    if (found == d->indexedCardsByID.cend() || !found->item().literatureNote())
        return std::nullopt;
    return *found->item().literatureNote();
}

std::optional<PendingLiteratureNote> VaultIndex::pendingLiteratureNote(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    const auto found = d->indexedCardsByID.constFind(ID::pendingLiterature(*id));
    if (found == d->indexedCardsByID.cend() || !found->item().pendingLiteratureNote())
        return std::nullopt;
    return *found->item().pendingLiteratureNote();
}

CardFieldSearchIndex VaultIndex::patchSearchIndex(const QList<ZettelCard> &placedCards,
    const QList<UnplacedCard> &inboxCards, const QList<LiteratureNote> &literatureNotes,
    const QList<PendingLiteratureNote> &pendingLiteratureNotes,
    const std::optional<VaultSearchIndexMutation> &mutation) const
{
    // Without a mutation nothing says which record differs from the current index, so the whole
    // search index is built from the lists.
    if (!mutation)
        return CardFieldSearchIndex::build(placedCards, inboxCards, literatureNotes, pendingLiteratureNotes);

    // The ids tell the patch the order of the records after the change, placed cards before
    // unplaced ones. The lists must therefore be the sorted ones, with the change already in them.
    // Collecting them walks every card, a cost the shorter ways in rebuildFromCardLists avoid.
    QList<ID> mainIDs;
    mainIDs.reserve(placedCards.size() + inboxCards.size());
    for (const ZettelCard &card : placedCards)
        mainIDs.append(ID::placed(card.id));
    for (const UnplacedCard &card : inboxCards)
        mainIDs.append(ID::unplaced(card.id));
    QList<ID> literatureIDs;
    literatureIDs.reserve(literatureNotes.size());
    for (const LiteratureNote &note : literatureNotes)
        literatureIDs.append(ID::literature(note.id));
    QList<ID> pendingLiteratureIDs;
    pendingLiteratureIDs.reserve(pendingLiteratureNotes.size());
    for (const PendingLiteratureNote &note : pendingLiteratureNotes)
        pendingLiteratureIDs.append(ID::pendingLiterature(note.id));

    const CardFieldSearchIndex &current = d->cardFieldSearchIndex;
    if (mutation->kind == VaultSearchIndexMutation::Kind::insert)
        return current.insertingRecord(mutation->item, mainIDs, literatureIDs, pendingLiteratureIDs);
    // The replaced id goes along beside the new item because an edit can change the id: the old
    // record is found by the one, the new one filed by the other.
    return current.replacingRecord(mutation->item, mutation->replacedID, mainIDs, literatureIDs, pendingLiteratureIDs);
}

// Lists that did not change should be passed as plain copies of this index's own, so that their
// shared buffers are recognised and neither sorted nor searched for changed links again. When a
// change is given, placedCards must already be in box order. Without a new set of document URLs,
// the present one is kept.
VaultIndex VaultIndex::rebuildFromCardLists(QList<ZettelCard> placedCards, QList<UnplacedCard> inboxCards,
    QList<LiteratureNote> literatureNotes, QList<PendingLiteratureNote> pendingLiteratureNotes,
    const std::optional<VaultSearchIndexMutation> &mutation,
    const std::optional<QSet<QString>> &cardDocumentURLs, const std::optional<EditedCardFiles> &edited,
    const std::optional<PlacedCardChange> &change) const
{
    auto data = std::make_shared<Data>();
    data->indexEntries = d->indexEntries;
    data->bibliography = d->bibliography;
    data->parseDiagnostics = d->parseDiagnostics;
    data->sourceVaultURL = d->sourceVaultURL;
    data->cardDocumentURLs = cardDocumentURLs ? *cardDocumentURLs : d->cardDocumentURLs;
    data->cards = std::move(placedCards);
    data->unplacedCards = std::move(inboxCards);
    data->literatureNotes = std::move(literatureNotes);
    data->pendingLiteratureNotes = std::move(pendingLiteratureNotes);
    deriveFromCardLists(*data, [&](const Data &sorted) {
        // The cheapest way that fits is tried first. A change with a mutation moves one record. A
        // change without one, say removed 4 and inserted -1, takes one record out. Either may give
        // nothing back, and then patchSearchIndex does the work: from the id lists if there is a
        // mutation, else by a full build.
        if (change && mutation) {
            if (std::optional<CardFieldSearchIndex> moved
                = d->cardFieldSearchIndex.movingPlacedRecord(mutation->item, mutation->replacedID, change->removed,
                    change->inserted, positionAfterChange(d->cardsByID, *change)))
                return std::move(*moved);
        }
        if (change && !mutation && change->removed >= 0 && change->inserted < 0) {
            // The id is read from this index's own cards, as the new list no longer holds the card
            // at that position.
            if (std::optional<CardFieldSearchIndex> removed = d->cardFieldSearchIndex.removingPlacedRecord(
                    ID::placed(d->cards.at(change->removed).id), change->removed))
                return std::move(*removed);
        }
        return patchSearchIndex(sorted.cards, sorted.unplacedCards, sorted.literatureNotes,
            sorted.pendingLiteratureNotes, mutation);
    }, edited ? &*edited : nullptr, &d->diagnostics, d.get(), change ? &*change : nullptr);
    return VaultIndex(releasedInBackground<Data>(std::move(data)));
}

// The lists go out in their sorted order, and the document URLs as a ready set, so buildVaultIndex
// takes that set over instead of deriving one from the cards.
VaultIndexSources VaultIndex::sources() const
{
    VaultIndexSources sources;
    sources.placedCards = cards();
    sources.inboxCards = unplacedCards();
    sources.literatureNotes = literatureNotes();
    sources.pendingLiteratureNotes = pendingLiteratureNotes();
    sources.indexEntries = indexEntries();
    sources.bibliography = bibliography();
    sources.parseDiagnostics = parseDiagnostics();
    sources.sourceVaultURL = sourceVaultURL();
    sources.cardDocumentURLs = cardDocumentURLs();
    return sources;
}

// The address must come lower-cased, as the links are compared with it in that form. The pointers
// lead into this index's data and hold only as long as that data lives, so a caller who needs a
// card for longer has to copy it.
QList<const ZettelCard *> VaultIndex::placedCardsLinkingTo(const QString &lowerCasedAddress) const
{
    // The table may offer a card twice, or one whose links have changed
    // since: each offer is checked against the card as it is now.
    QList<const ZettelCard *> linking;
    QSet<QString> offered;
    d->cardLinks.forEachCardLinking({lowerCasedAddress}, [&](const CardLinkTable::Entry &entry) {
        if (entry.id.kind != CardFieldItem::Kind::placed || offered.contains(entry.id.id))
            return;
        // Noted before the card is checked, so a card that fails the check is not checked again
        // when it is offered a second time.
        offered.insert(entry.id.id);
        const auto card = d->cardsByID.constFind(entry.id.id);
        // An entry can name a card that is no longer in the box; it is passed over.
        if (card == d->cardsByID.cend())
            return;
        const QList<CardLinkReference> &links = card->references.cardLinks;
        if (std::any_of(links.cbegin(), links.cend(), [&](const CardLinkReference &link) {
                return lowersTo(link.targetZettelID, lowerCasedAddress);
            }))
            linking.append(&*card);
    });
    return linking;
}

void VaultIndex::prepareForEditsInBackground() const
{
    // The task holds the data block itself, not this index, so the block stays alive even if the
    // index goes away before the task has run.
    prepareOnReleaseThread([data = d] { data->cardLinks.prepare(); });
}

bool VaultIndex::operator==(const VaultIndex &other) const
{
    // Copies share one block and are equal without a look at its contents. Two blocks made apart
    // are compared field by field, which can cost as much as reading the whole vault.
    return d == other.d || *d == *other.d;
}

} // namespace sarvinel
