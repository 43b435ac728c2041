#pragma once

#include "index/CardNeighborhood.h"
#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "ui/RailSurfaces.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

// What the Nearby tab shows of the selected placed card, worked out from
// its neighbourhood and the vault's placed cards.
struct LocalNeighborhoodContent {
    std::optional<ZettelCard> parent;
    // The selected card among its siblings, in box order.
    QList<ZettelCard> besideCards;
    QList<ZettelCard> directChildren;
    // The descendants that are not direct children, in box order.
    QList<ZettelCard> deeperCards;
    // By card id: each direct child's colour, by its place in box order,
    // and the colour of the child each deeper card descends from.
    QHash<QString, BranchMarker> childBranchMarkers;
    QHash<QString, BranchMarker> deeperBranchMarkers;
    // Card-link occurrences, addresses compared in lower case: links of
    // other cards to the selected card, and links of the selected card to
    // another placed card (unheld addresses and itself not counted).
    qsizetype incomingLinkCount = 0;
    qsizetype outgoingLinkCount = 0;

    bool operator==(const LocalNeighborhoodContent &) const = default;
};

// The content for a selected card; the empty content for none. `index`
// supplies the placed cards the link counts look at.
LocalNeighborhoodContent localNeighborhoodContent(const std::optional<ZettelCard> &selectedCard,
    const CardNeighborhood &neighborhood, const VaultIndex &index);

} // namespace sarvinel
