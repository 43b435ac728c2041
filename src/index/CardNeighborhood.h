#pragma once

#include "index/BoxChange.h"
#include "index/PlacedCardList.h"
#include "model/CardKinds.h"
#include "model/FolgezettelID.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

// Where a placed card sits in the Folgezettel tree and in box order.
struct CardNeighborhood {
    // The first card in box order at this card's address without its last
    // segment; absent for a root, an unheld parent address or an invalid one.
    std::optional<ZettelCard> parent;
    // Cards numbered directly under this card, in box order.
    QList<ZettelCard> directChildren;
    // Cards under the same parent address (the other roots for a root),
    // in box order, without this card; twins at this address included.
    QList<ZettelCard> siblings;
    // Every card numbered anywhere under this card, in box order.
    QList<ZettelCard> descendants;
    std::optional<ZettelCard> previousInBoxOrder;
    std::optional<ZettelCard> nextInBoxOrder;

    static const CardNeighborhood &empty();

    bool operator==(const CardNeighborhood &) const = default;
};

using FolgezettelSegments = QList<FolgezettelID::Segment>;

// The model from which the vault index answers neighbourhoods: the placed
// cards in box order and the tree tables keyed by segment lists. Cards with
// invalid addresses are only in the box order, at its end.
class CardNeighborhoodProjection {
public:
    const PlacedCardList &sortedCards() const { return m_sortedCards; }
    // The first position of each card id in `sortedCards`.
    const QHash<QString, qsizetype> &sortedIndexByCardID() const { return m_sortedIndexByCardID; }

    // The neighbourhood of a card; the empty one for no card. A card the
    // projection does not hold still gets its tree fields from its address.
    CardNeighborhood neighborhood(const std::optional<ZettelCard> &card) const;

    // After an in-place edit that keeps the card's address (ignoring case):
    // the edited card takes the stored card's place, without re-sorting. An
    // edit that changes the address, or of a card not held, changes nothing.
    CardNeighborhoodProjection replacingCard(const ZettelCard &old, const ZettelCard &updated) const;

    // After the change, `cards` being the box after it: what a build of
    // `cards` gives.
    CardNeighborhoodProjection movingCards(const BoxChange &change, const PlacedCardList &cards) const;

    bool operator==(const CardNeighborhoodProjection &other) const
    {
        return m_sortedCards == other.m_sortedCards && m_sortedIndexByCardID == other.m_sortedIndexByCardID
            && m_cardBySegments == other.m_cardBySegments
            && m_childrenByParentSegments == other.m_childrenByParentSegments;
    }

private:
    PlacedCardList m_sortedCards;
    QHash<QString, qsizetype> m_sortedIndexByCardID;
    // The position of the first card in box order holding each segment
    // list, and those of the cards numbered directly under each parent
    // segment list (the empty list for the roots), twins included. Positions
    // let an in-place edit leave both tables as they are.
    QHash<FolgezettelSegments, qsizetype> m_cardBySegments;
    QHash<FolgezettelSegments, QList<qsizetype>> m_childrenByParentSegments;
    // Whether the cards with tree addresses stand in segment order, which
    // lets a query find descendants by bisection. Only a patch that changes
    // a card's segments can break it.
    bool m_treeOrdered = true;

    friend CardNeighborhoodProjection makeNeighborhoodProjectionOfBoxOrder(QList<ZettelCard> boxOrdered);
};

// Builds the projection from the placed cards in any order.
CardNeighborhoodProjection makeNeighborhoodProjection(QList<ZettelCard> cards);
// The same for cards already in box order, such as an index's placed cards,
// without comparing every neighbouring pair to check it.
CardNeighborhoodProjection makeNeighborhoodProjectionOfBoxOrder(QList<ZettelCard> boxOrdered);

} // namespace sarvinel
