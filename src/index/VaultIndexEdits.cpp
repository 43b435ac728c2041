#include "index/VaultIndex.h"

#include "index/BackgroundRelease.h"
#include "platform/ParallelWork.h"
#include "index/VaultValidation.h"
#include "model/CardOrders.h"
#include "model/LongCardBody.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

#include <algorithm>
#include <iterator>

// The single-card edits: a saved or newly written card takes its place in
// the index without a reload, in place where nothing but the card moves.

namespace sarvinel {

namespace {

using ID = CardFieldItem::ID;

// A placed card's uuid trimmed and lower-cased; absent without a uuid.
std::optional<QString> normalizedUUID(const std::optional<QString> &uuid)
{
    if (!uuid)
        return std::nullopt;
    return trimBlanksAndLineEnds(*uuid).toLower();
}

// The saved card in the place of the one stored card of its kind that it
// replaces; that card's file URL leaves the set. Cards of other kinds are
// never the same card, so their lists stay as they are.
template<typename Card>
QList<Card> withSavedCard(const QList<Card> &stored, const Card &saved, QSet<QString> &urls,
    std::optional<CardFieldItem::ID> &replacedID, EditedCardFiles &edited, qsizetype &position)
{
    position = replacedCardPosition(stored, saved);
    if (position < 0)
        return stored;
    QList<Card> cards = stored;
    // The set is shared with the stored index: it is copied only when the
    // card's file changed.
    if (stored.at(position).fileURL != saved.fileURL)
        urls.remove(stored.at(position).fileURL);
    replacedID = CardFieldItem(stored.at(position)).id();
    edited.fileURLs.insert(stored.at(position).fileURL);
    cards[position] = saved;
    return cards;
}

// The box after the change, copied once: `stored` without the card that
// left, with `inserted` (if any) at the change's inserted position.
QList<ZettelCard> changedBox(const QList<ZettelCard> &stored, const BoxChange &change,
    const ZettelCard *inserted)
{
    QList<ZettelCard> cards;
    cards.reserve(stored.size() + 1);
    const qsizetype removed = change.removed;
    // Appends the cards of positions [from, to) of the box without the card
    // that left.
    const auto appendKept = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        if (removed < 0 || to <= removed) {
            cards.append(stored.cbegin() + from, stored.cbegin() + to);
        } else if (from >= removed) {
            cards.append(stored.cbegin() + from + 1, stored.cbegin() + to + 1);
        } else {
            cards.append(stored.cbegin() + from, stored.cbegin() + removed);
            cards.append(stored.cbegin() + removed + 1, stored.cbegin() + to + 1);
        }
    };
    const qsizetype keptCount = stored.size() - (removed >= 0 ? 1 : 0);
    if (!inserted || change.inserted < 0) {
        appendKept(0, keptCount);
        return cards;
    }
    appendKept(0, change.inserted);
    cards.append(*inserted);
    appendKept(change.inserted, keptCount);
    return cards;
}

// The same for the placed cards, which stay in box order: the saved card
// goes where a stable sort of the list with it in the stored card's place
// puts it, so the rebuild finds the list sorted.
QList<ZettelCard> withSavedPlacedCard(const QList<ZettelCard> &stored, const ZettelCard &saved, QSet<QString> &urls,
    std::optional<CardFieldItem::ID> &replacedID, qsizetype position, EditedCardFiles &edited,
    std::optional<VaultIndex::PlacedCardChange> &change)
{
    if (position < 0)
        return stored;
    if (stored.at(position).fileURL != saved.fileURL)
        urls.remove(stored.at(position).fileURL);
    replacedID = CardFieldItem(stored.at(position)).id();
    edited.fileURLs.insert(stored.at(position).fileURL);
    edited.zettelIDs.insert(stored.at(position).zettelID.toLower());
    // The run of cards equal to the saved one in the box without the stored
    // card: the box's own run, less the stored card where it came before.
    const auto [low, high] = std::equal_range(stored.cbegin(), stored.cend(), saved, precedesInBoxOrder);
    const qsizetype lowWithout = (low - stored.cbegin()) - (position < low - stored.cbegin() ? 1 : 0);
    const qsizetype highWithout = (high - stored.cbegin()) - (position < high - stored.cbegin() ? 1 : 0);
    change = VaultIndex::PlacedCardChange{position, std::clamp(position, lowWithout, highWithout)};
    return changedBox(stored, *change, &saved);
}

} // namespace

void VaultIndex::changeCardLinks(Data &data, const CardLinkTable &before, const QList<ID> &removed,
    const QList<CardLinkTable::Entry> &added)
{
    data.cardLinks = before.changing(removed, added);
    if (data.cardLinks.wantsRemaking())
        data.cardLinks
            = CardLinkTable::of(data.cards, data.unplacedCards, data.literatureNotes, data.pendingLiteratureNotes);
}

VaultIndex VaultIndex::applyCardEdit(const VaultIndexedCard &saved) const
{
    // The stored cards come from the lists, not from `indexedCards`, which an
    // in-place edit may have left with a card's previous value.
    const CardFieldItem &item = saved.item();
    QSet<QString> urls = d->cardDocumentURLs;
    QList<ZettelCard> placedCards = d->cards;
    QList<UnplacedCard> inboxCards = d->unplacedCards;
    QList<LiteratureNote> literatureNotes = d->literatureNotes;
    QList<PendingLiteratureNote> pendingLiteratureNotes = d->pendingLiteratureNotes;
    std::optional<ID> replacedID;
    // The files and addresses whose cards' findings may change.
    EditedCardFiles edited;
    edited.fileURLs.insert(saved.fileURL());
    qsizetype replacedPosition = -1;
    std::optional<PlacedCardChange> placedChange;
    switch (item.kind()) {
    case CardFieldItem::Kind::placed:
        placedCards = withSavedPlacedCard(placedCards, *item.placedCard(), urls, replacedID,
            replacedCardPosition(d->cards, *item.placedCard()), edited, placedChange);
        edited.zettelIDs.insert(item.placedCard()->zettelID.toLower());
        break;
    case CardFieldItem::Kind::unplaced:
        inboxCards = withSavedCard(d->unplacedCards, *item.unplacedCard(), urls, replacedID, edited,
            replacedPosition);
        break;
    case CardFieldItem::Kind::literature:
        literatureNotes = withSavedCard(d->literatureNotes, *item.literatureNote(), urls, replacedID, edited,
            replacedPosition);
        break;
    case CardFieldItem::Kind::pendingLiterature:
        pendingLiteratureNotes = withSavedCard(d->pendingLiteratureNotes, *item.pendingLiteratureNote(), urls,
            replacedID, edited, replacedPosition);
        break;
    }
    if (!urls.contains(saved.fileURL()))
        urls.insert(saved.fileURL());
    if (item.kind() != CardFieldItem::Kind::placed)
        return rebuildKeepingPlacedCards(std::move(inboxCards), std::move(literatureNotes),
            std::move(pendingLiteratureNotes), VaultSearchIndexMutation::replace(item, replacedID), urls, edited,
            replacedPosition);
    if (placedChange)
        edited = withPlacedKeys(std::move(edited), &d->cards.at(placedChange->removed), item.placedCard());
    return rebuildFromCardLists(std::move(placedCards), std::move(inboxCards), std::move(literatureNotes),
        std::move(pendingLiteratureNotes), VaultSearchIndexMutation::replace(item, replacedID), urls, edited,
        placedChange);
}

EditedCardFiles VaultIndex::withPlacedKeys(EditedCardFiles edited, const ZettelCard *removed,
    const ZettelCard *inserted) const
{
    // A card that shares its uuid or address with another has a duplicate
    // finding on its file.
    const bool removedSharesAKey = removed
        && std::any_of(d->diagnostics.cbegin(), d->diagnostics.cend(), [&](const VaultIndexDiagnostic &diagnostic) {
               return (diagnostic.kind == VaultIndexDiagnostic::Kind::duplicateUUID
                          || diagnostic.kind == VaultIndexDiagnostic::Kind::duplicateZettelID)
                   && diagnostic.fileURL == removed->fileURL;
           });
    // The removed card holds a key alone, so it is free again once it left.
    const auto heldByAnother = [&](const QString &key, const std::optional<QString> &removedKey, bool held) {
        return held && !(removed && !removedSharesAKey && removedKey == key);
    };
    const std::optional<QString> removedAddressKey
        = removed ? std::optional<QString>(removed->zettelID.toLower()) : std::nullopt;
    bool sharesAKey = removedSharesAKey;
    if (!inserted) {
        edited.keepsDuplicateKeys = !sharesAKey;
        if (removedAddressKey && !removedSharesAKey) {
            QSet<QString> addresses = d->occupiedZettelIDs;
            addresses.remove(*removedAddressKey);
            edited.placedAddresses = std::move(addresses);
        }
        return edited;
    }
    const QString addressKey = inserted->zettelID.toLower();
    sharesAKey = sharesAKey || heldByAnother(addressKey, removedAddressKey, d->occupiedZettelIDs.contains(addressKey));
    if (const std::optional<QString> uuid = normalizedUUID(inserted->uuid); uuid && !uuid->isEmpty()) {
        const std::optional<QString> removedUUID = removed ? normalizedUUID(removed->uuid) : std::nullopt;
        // Notes are keyed untrimmed by the duplicate rule; their tables are
        // trimmed, which can only find more matches.
        const bool held = d->cardsByUUID.contains(*uuid) || d->literatureNotesByUUID.contains(*uuid)
            || d->pendingLiteratureNotesByUUID.contains(*uuid)
            || std::any_of(d->unplacedCards.cbegin(), d->unplacedCards.cend(), [&](const UnplacedCard &card) {
                   return lowersTo(trimBlanksAndLineEndsView(card.uuid), *uuid);
               });
        sharesAKey = sharesAKey || heldByAnother(*uuid, removedUUID, held);
    }
    edited.keepsDuplicateKeys = !sharesAKey;

    QSet<QString> addresses = d->occupiedZettelIDs;
    if (removedAddressKey && !removedSharesAKey)
        addresses.remove(*removedAddressKey);
    addresses.insert(addressKey);
    if (!removedSharesAKey || !removed)
        edited.placedAddresses = std::move(addresses);
    return edited;
}

VaultIndex VaultIndex::rebuildKeepingPlacedCards(QList<UnplacedCard> inboxCards, QList<LiteratureNote> literatureNotes,
    QList<PendingLiteratureNote> pendingLiteratureNotes, const VaultSearchIndexMutation &mutation,
    const QSet<QString> &cardDocumentURLs, const EditedCardFiles &edited, qsizetype replacedPosition) const
{
    // The placed cards, their tables and the projections of the box are
    // what a build over the same box gives; the map also shows literature
    // notes, and neighbourhoods may still hold a card's value from before a
    // content-only save, so those two are made again when that matters.
    auto data = std::make_shared<Data>(*d);
    const bool literatureChanged = literatureNotes != d->literatureNotes;
    data->unplacedCards = std::move(inboxCards);
    data->literatureNotes = std::move(literatureNotes);
    data->pendingLiteratureNotes = std::move(pendingLiteratureNotes);
    data->cardDocumentURLs = cardDocumentURLs;
    // The stored lists are sorted: a list that is still one of them stays
    // as it is, and so does one whose replaced card is in order with its
    // neighbours, which a stable sort leaves in place.
    const auto sortIfNeeded = [&](auto &cards, const auto &stored, auto precedes, auto sort) {
        if (cards.constData() == stored.constData() && cards.size() == stored.size())
            return;
        const qsizetype at = replacedPosition;
        if (cards.size() == stored.size() && at >= 0 && at < cards.size()
            && (at == 0 || !precedes(cards.at(at), cards.at(at - 1)))
            && (at + 1 == cards.size() || !precedes(cards.at(at + 1), cards.at(at)))) {
            bool othersKept = true;
            for (qsizetype i = 0; i < cards.size() && othersKept; ++i)
                othersKept = i == at || cards.at(i).fileURL.constData() == stored.at(i).fileURL.constData();
            if (othersKept)
                return;
        }
        sort(cards);
    };
    sortIfNeeded(data->unplacedCards, d->unplacedCards, precedesInInboxOrder, sortInboxCards);
    sortIfNeeded(data->literatureNotes, d->literatureNotes, precedesInLiteratureOrder, sortLiteratureNotes);
    sortIfNeeded(data->pendingLiteratureNotes, d->pendingLiteratureNotes, precedesInPendingOrder,
        sortPendingLiteratureNotes);
    const QList<ZettelCard> placedCards = data->cards;
    changeCardLinks(*data, d->cardLinks, mutation.replacedID ? QList<ID>{*mutation.replacedID} : QList<ID>{},
        {CardLinkTable::entryOf(mutation.item)});

    // A card saved under its own id that keeps its place in its list leaves
    // every list of the search index in the same order: its record is
    // patched alone, as for a placed card saved in place.
    const auto positionOf = [&](const auto &cards) {
        for (qsizetype i = 0; i < cards.size(); ++i) {
            if (CardFieldItem(cards.at(i)).id() == mutation.item.id())
                return i;
        }
        return qsizetype(-1);
    };
    bool keepsItsPlace = false;
    if (mutation.replacedID == mutation.item.id()) {
        switch (mutation.item.kind()) {
        case CardFieldItem::Kind::unplaced:
            keepsItsPlace = positionOf(data->unplacedCards) == positionOf(d->unplacedCards);
            break;
        case CardFieldItem::Kind::literature:
            keepsItsPlace = positionOf(data->literatureNotes) == positionOf(d->literatureNotes);
            break;
        case CardFieldItem::Kind::pendingLiterature:
            keepsItsPlace = positionOf(data->pendingLiteratureNotes) == positionOf(d->pendingLiteratureNotes);
            break;
        case CardFieldItem::Kind::placed:
            break;
        }
    }

    // The duplicate rules read each list's uuid keys and files in order.
    EditedCardFiles editedFiles = edited;
    editedFiles.placedAddresses = data->occupiedZettelIDs;
    if (keepsItsPlace) {
        const auto keyOf = [](const auto &cards, const CardFieldItem::ID &id) {
            for (const auto &card : cards) {
                if (CardFieldItem(card).id() == id)
                    return std::make_pair(card.uuid.toLower(), card.fileURL);
            }
            return std::make_pair(QString(), QString());
        };
        const CardFieldItem::ID id = mutation.item.id();
        switch (mutation.item.kind()) {
        case CardFieldItem::Kind::unplaced:
            editedFiles.keepsDuplicateKeys = keyOf(data->unplacedCards, id) == keyOf(d->unplacedCards, id);
            break;
        case CardFieldItem::Kind::literature:
            editedFiles.keepsDuplicateKeys = keyOf(data->literatureNotes, id) == keyOf(d->literatureNotes, id);
            break;
        case CardFieldItem::Kind::pendingLiterature:
            editedFiles.keepsDuplicateKeys
                = keyOf(data->pendingLiteratureNotes, id) == keyOf(d->pendingLiteratureNotes, id);
            break;
        case CardFieldItem::Kind::placed:
            break;
        }
    }

    runConcurrently(
        [&] {
            data->cardFieldSearchIndex = keepsItsPlace
                ? d->cardFieldSearchIndex.applyingCardEdit(mutation.item, *mutation.replacedID)
                : patchSearchIndex(placedCards, data->unplacedCards, data->literatureNotes,
                    data->pendingLiteratureNotes, mutation);
        },
        [&] { deriveDiagnostics(*data, &editedFiles, &d->diagnostics); },
        [&] {
            // With the card in its own place, and no placed card left at a
            // previous value, only the card's own entries change; it is the
            // first of its id, so it owns the table entry for that id.
            if (keepsItsPlace && !d->cards.hasReplacements()) {
                qsizetype offset = placedCards.size();
                qsizetype position = -1;
                switch (mutation.item.kind()) {
                case CardFieldItem::Kind::unplaced:
                    position = positionOf(data->unplacedCards);
                    break;
                case CardFieldItem::Kind::literature:
                    offset += data->unplacedCards.size();
                    position = positionOf(data->literatureNotes);
                    break;
                case CardFieldItem::Kind::pendingLiterature:
                    offset += data->unplacedCards.size() + data->literatureNotes.size();
                    position = positionOf(data->pendingLiteratureNotes);
                    break;
                case CardFieldItem::Kind::placed:
                    break;
                }
                const VaultIndexedCard savedCard{mutation.item};
                data->indexedCards.replace(offset + position, savedCard);
                data->indexedCardsByID.insert(savedCard.key(), savedCard);
            } else {
                data->indexedCards = makeIndexedCards(placedCards, data->unplacedCards, data->literatureNotes,
                    data->pendingLiteratureNotes);
                data->indexedCardsByID.clear();
                data->indexedCardsByID.reserve(data->indexedCards.size());
                data->indexedCardsByZettelID.clear();
                for (const VaultIndexedCard &card : std::as_const(data->indexedCards)) {
                    if (!data->indexedCardsByID.contains(card.key()))
                        data->indexedCardsByID.insert(card.key(), card);
                    if (const ZettelCard *placed = card.item().placedCard()) {
                        const QString key = placed->zettelID.toLower();
                        if (!data->indexedCardsByZettelID.contains(key))
                            data->indexedCardsByZettelID.insert(key, card);
                    }
                }
            }
            // The note tables change only with their own lists.
            if (data->literatureNotes != d->literatureNotes) {
                data->literatureNotesByUUID.clear();
                for (const LiteratureNote &note : std::as_const(data->literatureNotes)) {
                    const QString key = trimBlanksAndLineEnds(note.uuid).toLower();
                    if (!data->literatureNotesByUUID.contains(key))
                        data->literatureNotesByUUID.insert(key, note);
                }
            }
            if (data->pendingLiteratureNotes != d->pendingLiteratureNotes) {
                data->pendingLiteratureNotesByUUID.clear();
                for (const PendingLiteratureNote &note : std::as_const(data->pendingLiteratureNotes)) {
                    const QString key = trimBlanksAndLineEnds(note.uuid).toLower();
                    if (!data->pendingLiteratureNotesByUUID.contains(key))
                        data->pendingLiteratureNotesByUUID.insert(key, note);
                }
            }
        },
        [&] {
            if (literatureChanged)
                data->vaultMapProjection = DeferredVaultMapProjection::ofLists(placedCards, data->literatureNotes);
        },
        [&] {
            if (d->cards.hasReplacements())
                data->neighborhoodProjection = makeNeighborhoodProjection(placedCards);
        });
    return VaultIndex(releasedInBackground<Data>(std::move(data)));
}

VaultIndex VaultIndex::insertPlacedCard(const ZettelCard &card) const
{
    // A file the index already holds is saved, not added: two cards with one
    // id would break every lookup by id.
    if (d->cardsByID.contains(card.id))
        return applyCardEdit(VaultIndexedCard(CardFieldItem(card)));
    // Where a stable sort puts a card appended to the box.
    const qsizetype inserted
        = std::upper_bound(d->cards.cbegin(), d->cards.cend(), card, precedesInBoxOrder) - d->cards.cbegin();
    const PlacedCardChange change{-1, inserted};
    QList<ZettelCard> placedCards;
    QSet<QString> urls;
    EditedCardFiles edited;
    edited.fileURLs.insert(card.fileURL);
    edited.zettelIDs.insert(card.zettelID.toLower());
    // The copies of the box and of the file set are made at once.
    runConcurrently([&] { placedCards = changedBox(d->cards, change, &card); },
        [&] {
            urls = d->cardDocumentURLs;
            urls.insert(card.fileURL);
        },
        [&] { edited = withPlacedKeys(std::move(edited), nullptr, &card); });
    return rebuildFromCardLists(std::move(placedCards), d->unplacedCards, d->literatureNotes,
        d->pendingLiteratureNotes, VaultSearchIndexMutation::insert(CardFieldItem(card)), urls, edited, change);
}

VaultIndex VaultIndex::removingPlacedCard(const QString &id) const
{
    const qsizetype position = d->cardsByID.positions().value(id, -1);
    if (position < 0)
        return *this;
    const ZettelCard &removed = d->cards.at(position);
    const PlacedCardChange change{position, -1};
    QList<ZettelCard> placedCards;
    QSet<QString> urls;
    EditedCardFiles edited;
    edited.fileURLs.insert(removed.fileURL);
    edited.zettelIDs.insert(removed.zettelID.toLower());
    runConcurrently([&] { placedCards = changedBox(d->cards, change, nullptr); },
        [&] {
            urls = d->cardDocumentURLs;
            urls.remove(removed.fileURL);
        },
        [&] { edited = withPlacedKeys(std::move(edited), &removed, nullptr); });
    return rebuildFromCardLists(std::move(placedCards), d->unplacedCards, d->literatureNotes,
        d->pendingLiteratureNotes, std::nullopt, urls, edited, change);
}

VaultIndex VaultIndex::removingUnplacedCard(const QString &id) const
{
    const auto found = std::find_if(d->unplacedCards.cbegin(), d->unplacedCards.cend(),
        [&](const UnplacedCard &card) { return card.id == id; });
    if (found == d->unplacedCards.cend())
        return *this;
    const qsizetype position = found - d->unplacedCards.cbegin();
    const UnplacedCard removed = *found;
    const ID removedID = ID::unplaced(id);

    // Nothing of the box depends on the inbox: the placed cards, their
    // tables and every projection stay as they are.
    auto data = std::make_shared<Data>(*d);
    data->unplacedCards.removeAt(position);
    data->cardDocumentURLs.remove(removed.fileURL);
    changeCardLinks(*data, d->cardLinks, {removedID}, {});

    // A card that shares no uuid with another has no duplicate finding, and
    // its leaving changes none.
    EditedCardFiles edited;
    edited.fileURLs.insert(removed.fileURL);
    edited.placedAddresses = data->occupiedZettelIDs;
    edited.keepsDuplicateKeys
        = std::none_of(d->diagnostics.cbegin(), d->diagnostics.cend(), [&](const VaultIndexDiagnostic &diagnostic) {
              return diagnostic.kind == VaultIndexDiagnostic::Kind::duplicateUUID
                  && diagnostic.fileURL == removed.fileURL;
          });

    runConcurrently(
        [&] {
            std::optional<CardFieldSearchIndex> search = d->cardFieldSearchIndex.removingInboxRecord(removedID);
            data->cardFieldSearchIndex = search
                ? std::move(*search)
                : CardFieldSearchIndex::build(data->cards, data->unplacedCards, data->literatureNotes,
                    data->pendingLiteratureNotes);
        },
        [&] { deriveDiagnostics(*data, &edited, &d->diagnostics); },
        [&] {
            // The inbox cards follow the placed cards in the indexed list.
            const qsizetype indexed = d->cards.size() + position;
            if (indexed < data->indexedCards.size() && data->indexedCards.at(indexed).key() == removedID) {
                data->indexedCards.removeAt(indexed);
            } else {
                data->indexedCards.removeIf([&](const VaultIndexedCard &card) { return card.key() == removedID; });
            }
            data->indexedCardsByID.remove(removedID);
        });
    return VaultIndex(releasedInBackground<Data>(std::move(data)));
}

VaultIndex VaultIndex::insertingUnplacedCard(const UnplacedCard &card) const
{
    // A stable sort of the inbox with the card last puts it after every card
    // it does not precede.
    const qsizetype position
        = std::upper_bound(d->unplacedCards.cbegin(), d->unplacedCards.cend(), card, precedesInInboxOrder)
        - d->unplacedCards.cbegin();
    const CardFieldItem item(card);

    // Nothing of the box depends on the inbox: the placed cards, their
    // tables and every projection stay as they are.
    auto data = std::make_shared<Data>(*d);
    data->unplacedCards.insert(position, card);
    data->cardDocumentURLs.insert(card.fileURL);
    changeCardLinks(*data, d->cardLinks, {}, {CardLinkTable::entryOf(item)});

    // A uuid no other card holds gives no duplicate finding.
    EditedCardFiles edited;
    edited.fileURLs.insert(card.fileURL);
    edited.placedAddresses = data->occupiedZettelIDs;
    edited.keepsDuplicateKeys = true;

    runConcurrently(
        [&] {
            std::optional<CardFieldSearchIndex> search
                = d->cardFieldSearchIndex.insertingInboxRecord(item, d->cards.size(), position);
            data->cardFieldSearchIndex = search ? std::move(*search)
                                                : patchSearchIndex(data->cards, data->unplacedCards,
                                                    data->literatureNotes, data->pendingLiteratureNotes,
                                                    VaultSearchIndexMutation::insert(item));
        },
        [&] { deriveDiagnostics(*data, &edited, &d->diagnostics); },
        [&] {
            // The inbox cards follow the placed cards in the indexed list.
            const VaultIndexedCard indexed(item);
            data->indexedCards.insert(d->cards.size() + position, indexed);
            data->indexedCardsByID.insert(indexed.key(), indexed);
        });
    return VaultIndex(releasedInBackground<Data>(std::move(data)));
}

VaultIndex VaultIndex::applyPlacedCardEdit(const ZettelCard &saved) const
{
    qsizetype position = d->cardsByID.positions().value(saved.id, -1);
    if (position < 0)
        position = replacedCardPosition(d->cards, saved);
    if (position >= 0 && staysInPlace(d->cards.at(position), saved, position))
        return updatePlacedCardInPlace(d->cards.at(position), saved);
    return applyCardEdit(VaultIndexedCard(CardFieldItem(saved)));
}

QList<VaultIndexDiagnostic> VaultIndex::diagnosticsAfterInPlaceEdit(Data &data, const ZettelCard &stored,
    const ZettelCard &saved)
{
    // The load's diagnostics about the stored file follow it to the saved
    // file; of the rule findings about it, only the duplicates (which look
    // at other cards) stay, the card's own rules are asked again.
    const QString storedPath = standardizedPath(stored.fileURL);
    const QString storedName = lastPathComponent(storedPath);
    // Standardising keeps a path's last component, so only diagnostics with
    // the stored file's name need the full comparison.
    const auto isAboutStored = [&](const VaultIndexDiagnostic &diagnostic) {
        const QStringView url(diagnostic.fileURL);
        return (url.endsWith(storedName) || url.endsWith(u'/') || url.endsWith(u'.'))
            && standardizedPath(diagnostic.fileURL) == storedPath;
    };
    const bool sameFile = saved.fileURL == stored.fileURL;
    if (!sameFile && std::any_of(data.parseDiagnostics.cbegin(), data.parseDiagnostics.cend(), isAboutStored)) {
        for (VaultIndexDiagnostic &diagnostic : data.parseDiagnostics) {
            if (isAboutStored(diagnostic))
                diagnostic.fileURL = saved.fileURL;
        }
    }

    QList<VaultIndexDiagnostic> diagnostics;
    diagnostics.reserve(data.diagnostics.size() + 1);
    for (const VaultIndexDiagnostic &diagnostic : std::as_const(data.diagnostics)) {
        if (!isAboutStored(diagnostic)) {
            diagnostics.append(diagnostic);
        } else if (diagnostic.kind == VaultIndexDiagnostic::Kind::duplicateUUID
                   || diagnostic.kind == VaultIndexDiagnostic::Kind::duplicateZettelID) {
            VaultIndexDiagnostic moved = diagnostic;
            moved.fileURL = saved.fileURL;
            diagnostics.append(std::move(moved));
        }
    }
    const QList<VaultIndexDiagnostic> found = validatePlacedCard(saved, data.occupiedZettelIDs, data.bibliography);
    if (!sameFile) {
        // Moved diagnostics may sort elsewhere under the new file name.
        diagnostics.append(found);
        sortDiagnostics(diagnostics);
        return diagnostics;
    }
    // The kept diagnostics are still in order; the new ones go after their
    // equals, where a stable sort of the list with them appended puts them.
    // One merge, not an insertion each: a card with thousands of links to
    // missing cards has thousands of findings.
    QList<VaultIndexDiagnostic> newFindings = found;
    std::stable_sort(newFindings.begin(), newFindings.end(), precedesInDiagnosticOrder);
    QList<VaultIndexDiagnostic> merged;
    merged.reserve(diagnostics.size() + newFindings.size());
    std::merge(std::make_move_iterator(diagnostics.begin()), std::make_move_iterator(diagnostics.end()),
        std::make_move_iterator(newFindings.begin()), std::make_move_iterator(newFindings.end()),
        std::back_inserter(merged), precedesInDiagnosticOrder);
    return merged;
}

VaultIndex VaultIndex::updatePlacedCardInPlace(const ZettelCard &stored, const ZettelCard &saved) const
{
    return patchedInPlace(stored, saved, false);
}

std::optional<VaultIndex> VaultIndex::replacingRereadPlacedCard(const ZettelCard &reread) const
{
    const qsizetype position = d->cardsByID.positions().value(reread.id, -1);
    if (position < 0 || !d->sourceVaultURL)
        return std::nullopt;
    const ZettelCard &stored = d->cards.at(position);
    // A new title would re-title the Index links in memory, which a build
    // keeps as their files have them.
    if (stored.title != reread.title || !staysInPlace(stored, reread, position))
        return std::nullopt;
    return patchedInPlace(stored, reread, true);
}

bool VaultIndex::staysInPlace(const ZettelCard &stored, const ZettelCard &saved, qsizetype position) const
{
    // Box order compares addresses with their letter case and then file
    // names, so a new letter case or a new name can move the card past a
    // neighbour: then the lists must be sorted again.
    const bool keepsItsPlace = (position == 0 || !precedesInBoxOrder(saved, d->cards.at(position - 1)))
        && (position + 1 == d->cards.size() || !precedesInBoxOrder(d->cards.at(position + 1), saved));
    return keepsItsPlace && caseInsensitiveEqual(stored.zettelID, saved.zettelID)
        && normalizedUUID(stored.uuid) == normalizedUUID(saved.uuid);
}

VaultIndex VaultIndex::patchedInPlace(const ZettelCard &stored, const ZettelCard &saved, bool everywhere) const
{
    // The table by id holds the first position of every id.
    const qsizetype position = d->cardsByID.positions().value(stored.id, -1);
    if (position < 0)
        return applyCardEdit(VaultIndexedCard(CardFieldItem(saved)));

    auto data = std::make_shared<Data>(*d);
    data->cards.replace(position, saved);

    // A content-only edit may leave the indexed-card tables and the
    // neighbourhoods with the card's previous value; `everywhere` asks for
    // the card there too.
    const bool contentOnly = !everywhere && saved.id == stored.id && saved.title == stored.title
        && saved.zettelID == stored.zettelID && saved.isHub() == stored.isHub();
    // Except for a long card: an earlier saved value would stay there, body
    // and references, beside the saved one.
    const bool storedIsLong = stored.body.size() >= LongCardBody::everyTableReplacedLength;
    const bool keepsEarlierValue = contentOnly && !storedIsLong;
    // The tables hold positions, and the saved card stands where the stored
    // one stood: an entry that held the stored card now holds the saved one,
    // and one held by a twin earlier in box order stays with the twin (the
    // first card for a key wins). Only a new id moves an entry.
    if (saved.id != stored.id) {
        data->cardsByID.positions().remove(stored.id);
        data->cardsByID.positions().insert(saved.id, position);
    }
    data->cardsByID.setCards(data->cards);
    data->cardsByZettelID.setCards(data->cards);
    data->cardsByUUID.setCards(data->cards);

    // Each step below writes fields of its own and reads only the tables
    // set above. A content-only edit runs them in turn (each is quick then,
    // and a keystroke's save should not wake several threads); any other
    // edit, a save that renames the card's file above all, runs them at
    // once, as its patch runs on the window's thread.
    const auto indexedTables = [&] {
        if (keepsEarlierValue)
            return;
        const QString zettelKey = saved.zettelID.toLower();
        const VaultIndexedCard savedCard{CardFieldItem(saved)};
        for (VaultIndexedCard &card : data->indexedCards) {
            const ZettelCard *placed = card.item().placedCard();
            if (placed && placed->id == stored.id) {
                card = savedCard;
                break;
            }
        }
        data->indexedCardsByID.remove(ID::placed(stored.id));
        data->indexedCardsByID.insert(ID::placed(saved.id), savedCard);
        const auto indexed = data->indexedCardsByZettelID.constFind(zettelKey);
        if (indexed == data->indexedCardsByZettelID.cend() || indexed->item().id() == ID::placed(stored.id))
            data->indexedCardsByZettelID.insert(zettelKey, savedCard);
    };
    const auto documents = [&] {
        if (contentOnly)
            return;
        data->cardDocumentURLs.remove(stored.fileURL);
        data->cardDocumentURLs.insert(saved.fileURL);
    };
    const auto searchIndex = [&] {
        data->cardFieldSearchIndex
            = d->cardFieldSearchIndex.applyingCardEdit(CardFieldItem(saved), ID::placed(stored.id));
    };
    const auto diagnosticsAndEntries = [&] {
        // The diagnostics read the parse diagnostics they move and the
        // addresses; the Index projection reads the entries and tables.
        data->diagnostics = diagnosticsAfterInPlaceEdit(*data, stored, saved);
        // Index entries show the titles of the cards filed under a term.
        if (saved.title != stored.title) {
            for (IndexEntry &entry : data->indexEntries) {
                for (IndexEntryLink &link : entry.links) {
                    if (caseInsensitiveEqual(link.zettelID, saved.zettelID))
                        link.title = saved.title;
                }
            }
        }
        data->indexEntryProjection = saved.title == stored.title
            ? d->indexEntryProjection.replacingCardID(stored.id, saved.id)
            : makeIndexEntryProjection(data->indexEntries, data->cardsByZettelID);
    };
    const auto context = [&] {
        data->contextProjection = d->contextProjection.replacingCard(stored, saved, data->cardsByID, data->cards);
    };
    const auto map = [&] {
        // A map not read yet keeps the lists it will be made of, and its
        // patches the cards they replace: a long card's earlier value,
        // references and all, would stay for it. Made of the lists as they
        // now are, it is what the patch would give.
        if (storedIsLong && !d->vaultMapProjection.isMade()) {
            data->vaultMapProjection = DeferredVaultMapProjection::ofLists(data->cards, data->literatureNotes);
            return;
        }
        data->vaultMapProjection = d->vaultMapProjection.replacingCard(stored, saved);
    };
    const auto anchorsAndNeighborhoods = [&] {
        data->anchorProjection = d->anchorProjection.replacingCard(stored, saved);
        // A content-only edit changes nothing a neighbourhood is built from
        // but the card's body and drawer, which the neighbourhood may keep
        // as they were.
        if (!keepsEarlierValue)
            data->neighborhoodProjection = d->neighborhoodProjection.replacingCard(stored, saved);
    };
    const auto links = [&] {
        changeCardLinks(*data, d->cardLinks, saved.id != stored.id ? QList<ID>{ID::placed(stored.id)} : QList<ID>{},
            {CardLinkTable::entryOf(CardFieldItem(saved))});
    };
    if (contentOnly) {
        searchIndex();
        diagnosticsAndEntries();
        context();
        map();
        anchorsAndNeighborhoods();
        links();
        indexedTables();
    } else {
        runConcurrently(searchIndex, diagnosticsAndEntries, context, map, anchorsAndNeighborhoods, links,
            indexedTables, documents);
    }
    return VaultIndex(releasedInBackground<Data>(std::move(data)));
}

} // namespace sarvinel
