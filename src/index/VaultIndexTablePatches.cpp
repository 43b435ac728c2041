#include "index/VaultIndex.h"

#include "platform/ParallelWork.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

// The lookup tables of an index patched for one placed card leaving the
// box and one joining it, giving what a build over the changed box gives.

namespace sarvinel {

namespace {

using ID = CardFieldItem::ID;

// A first-position table after the change, the keys of the cards that left
// and joined made by `keyOf`; `holds(card, key)` answers whether
// `keyOf(card)` is `key` without making the key of every card.
template<typename Key, typename Holds>
PlacedCardTable::Positions positionsAfter(const PlacedCardTable::Positions &before, const PlacedCardList &cards,
    const std::optional<QString> &removedKey, const VaultIndex::PlacedCardChange &change, Key keyOf, Holds holds)
{
    const std::optional<QString> insertedKey
        = change.inserted >= 0 ? keyOf(cards.at(change.inserted)) : std::nullopt;
    return firstPositionsAfter(before, change, cards, removedKey ? &*removedKey : nullptr,
        insertedKey ? &*insertedKey : nullptr, holds);
}

std::optional<QString> zettelKeyOf(const ZettelCard &card)
{
    return card.zettelID.toLower();
}

} // namespace

void VaultIndex::patchTables(Data &data, const Data &before, const PlacedCardChange &change)
{
    const PlacedCardList &cards = data.cards;
    const ZettelCard *removed = change.removed >= 0 ? &before.cards.at(change.removed) : nullptr;
    const ZettelCard *inserted = change.inserted >= 0 ? &cards.at(change.inserted) : nullptr;
    const auto idOf = [](const ZettelCard &card) { return std::optional<QString>(card.id); };
    const auto holdsID = [](const ZettelCard &card, const QString &key) { return card.id == key; };
    const auto holdsZettelKey = [](const ZettelCard &card, const QString &key) { return lowersTo(card.zettelID, key); };
    const auto uuidKeyOf = [](const ZettelCard &card) -> std::optional<QString> {
        if (!card.uuid)
            return std::nullopt;
        QString key = trimBlanksAndLineEnds(*card.uuid).toLower();
        return key.isEmpty() ? std::nullopt : std::optional<QString>(std::move(key));
    };
    const auto holdsUUIDKey = [](const ZettelCard &card, const QString &key) {
        return card.uuid && lowersTo(trimBlanksAndLineEndsView(*card.uuid), key);
    };
    const auto removedKey = [&](auto keyOf) { return removed ? keyOf(*removed) : std::nullopt; };

    // The cards whose entries in the tables of indexed cards may change:
    // the two that moved, and those saved in place since the last build,
    // which may stand there with an earlier value.
    QSet<QString> ids;
    QSet<QString> zettelKeys;
    for (const ZettelCard *card : {removed, inserted}) {
        if (card) {
            ids.insert(card->id);
            zettelKeys.insert(*zettelKeyOf(*card));
        }
    }

    // Every table is a copy of one with tens of thousands of entries, each
    // made on a thread of its own.
    runConcurrently(
        [&] {
            data.cardsByID = PlacedCardTable(
                positionsAfter(before.cardsByID.positions(), cards, removedKey(idOf), change, idOf, holdsID),
                data.cards);
        },
        [&] {
            data.cardsByZettelID = PlacedCardTable(positionsAfter(before.cardsByZettelID.positions(), cards,
                                                       removedKey(zettelKeyOf), change, zettelKeyOf, holdsZettelKey),
                data.cards);
            data.occupiedZettelIDs = before.occupiedZettelIDs;
            if (removed && !data.cardsByZettelID.contains(*zettelKeyOf(*removed)))
                data.occupiedZettelIDs.remove(*zettelKeyOf(*removed));
            if (inserted)
                data.occupiedZettelIDs.insert(*zettelKeyOf(*inserted));
        },
        [&] {
            data.cardsByUUID = PlacedCardTable(positionsAfter(before.cardsByUUID.positions(), cards,
                                                   removedKey(uuidKeyOf), change, uuidKeyOf, holdsUUIDKey),
                data.cards);
        },
        [&] {
            // The placed cards lead the indexed cards in box order.
            data.indexedCards = before.indexedCards;
            if (change.removed >= 0)
                data.indexedCards.removeAt(change.removed);
            if (inserted)
                data.indexedCards.insert(change.inserted, VaultIndexedCard(CardFieldItem(*inserted)));
            for (const qsizetype replaced : before.cards.replacedPositions()) {
                const qsizetype position = change.positionAfter(replaced);
                if (position < 0)
                    continue;
                data.indexedCards[position] = VaultIndexedCard(CardFieldItem(cards.at(position)));
                ids.insert(cards.at(position).id);
                zettelKeys.insert(*zettelKeyOf(cards.at(position)));
                zettelKeys.insert(*zettelKeyOf(before.cards.at(replaced)));
            }
        },
        [&] {
            data.indexedCardsByID = before.indexedCardsByID;
            data.indexedCardsByID.detach();
        },
        [&] {
            data.indexedCardsByZettelID = before.indexedCardsByZettelID;
            data.indexedCardsByZettelID.detach();
        });
    data.literatureNotesByUUID = before.literatureNotesByUUID;
    data.pendingLiteratureNotesByUUID = before.pendingLiteratureNotesByUUID;

    for (const QString &id : std::as_const(ids)) {
        const auto position = data.cardsByID.positions().constFind(id);
        if (position == data.cardsByID.positions().cend())
            data.indexedCardsByID.remove(ID::placed(id));
        else
            data.indexedCardsByID.insert(ID::placed(id), data.indexedCards.at(*position));
    }
    for (const QString &key : std::as_const(zettelKeys)) {
        const auto position = data.cardsByZettelID.positions().constFind(key);
        if (position == data.cardsByZettelID.positions().cend())
            data.indexedCardsByZettelID.remove(key);
        else
            data.indexedCardsByZettelID.insert(key, data.indexedCards.at(*position));
    }
}

} // namespace sarvinel
