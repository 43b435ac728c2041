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
    // another placed card (unheld addresses and itself not counted). The
    // links out of a card with a long list of them are absent when they are
    // left to be counted apart.
    qsizetype incomingLinkCount = 0;
    std::optional<qsizetype> outgoingLinkCount = 0;

    bool operator==(const LocalNeighborhoodContent &) const = default;
};

// Whether the links out of a card are counted with the rest of its content
// or, for a long list of them, left to be counted apart (`outgoingLinkCount`
// below): each link is a lookup among the placed cards, and a card of tens
// of thousands of links took tens of milliseconds of the window's time.
enum class OutgoingLinkCounting { always, shortListsOnly };

// The content for a selected card; the empty content for none. `index`
// supplies the placed cards the link counts look at.
LocalNeighborhoodContent localNeighborhoodContent(const std::optional<ZettelCard> &selectedCard,
    const CardNeighborhood &neighborhood, const VaultIndex &index,
    OutgoingLinkCounting counting = OutgoingLinkCounting::always);

// The links of `selected` to another placed card of `index`, by occurrence.
qsizetype outgoingLinkCount(const ZettelCard &selected, const VaultIndex &index);

} // namespace sarvinel
