#pragma once

#include "index/PlacedCardList.h"
#include "index/PlacedCardTable.h"
#include "model/CardKinds.h"

#include <QHash>
#include <functional>
#include <QList>
#include <QString>

namespace sarvinel {

// What the Vault tab shows: the roots of the Folgezettel tree, the placed
// cards by recency and the hub cards, each as card ids, plus the hubs filed
// under the addresses they link to. Nothing is cut; the view shows a few.
struct VaultContextProjection {
    // Cards whose address is a bare number, in box order.
    QList<QString> rootCardIDs;
    // Every placed card, most recently stamped first.
    QList<QString> recentCardIDs;
    // Hub cards, in box order.
    QList<QString> hubCardIDs;
    // Lower-cased link target → the hubs linking to it (once per link).
    QHash<QString, QList<QString>> hubBacklinkCardIDsByTargetZettelID;

    // The patch after an in-place edit of one placed card that keeps its
    // address: `cardsByID` and `cards` are the index's tables after the edit
    // (cards in box order, the edited card in its place). No list is sorted
    // again; a patched hub joins the end of its backlink lists.
    VaultContextProjection replacingCard(const ZettelCard &old, const ZettelCard &updated,
        const PlacedCardLookup &cardsByID, const PlacedCardList &cards) const;

    // The patch after `removed` (if any) left the box and `inserted` (if
    // any) joined it at `insertedPosition`: `positionAfter` gives the
    // position in the box after the change of any other card by id, and
    // `before` finds the cards of the box before it. The result is what a
    // build of the box after the change gives.
    VaultContextProjection movingCards(const ZettelCard *removed, const ZettelCard *inserted,
        qsizetype insertedPosition, const std::function<qsizetype(const QString &)> &positionAfter,
        const PlacedCardLookup &before) const;

    bool operator==(const VaultContextProjection &) const = default;
};

VaultContextProjection makeContextProjection(const QList<ZettelCard> &cards);
// The same for cards already in box order, such as an index's placed cards:
// checking the order would compare every neighbouring pair of addresses.
VaultContextProjection makeContextProjectionOfBoxOrder(const QList<ZettelCard> &boxOrdered);

} // namespace sarvinel
