#pragma once

#include "index/PlacedCardTable.h"
#include "index/VaultAnchorProjection.h"
#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "workbench/ContextRailTab.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace sarvinel {

inline constexpr std::array<AnchorFinderMode, 3> allAnchorFinderModes{
    AnchorFinderMode::suggestions, AnchorFinderMode::search, AnchorFinderMode::browse};

// "Suggestions", "Filter" or "Browse": the mode's identity and the title of
// its segment.
QString rawValue(AnchorFinderMode mode);
// Exactly one of the three raw values gives a mode; any other text none.
std::optional<AnchorFinderMode> anchorFinderModeFromRawValue(const QString &rawValue);

// One row of the Anchor Finder: a placed card that could take the inbox
// card under or beside it, and why it is listed.
struct AnchorCandidate {
    // Points into the card table the list was worked out from; valid while
    // that table (the index holding it) lives.
    const ZettelCard *card = nullptr;
    QString reason;

    const QString &cardID() const { return card->id; }
    bool operator==(const AnchorCandidate &other) const
    {
        return reason == other.reason && (card == other.card || *card == *other.card);
    }
};

// The candidates of one mode, in the projection's order: suggestions from
// the inbox card's words, filter matches for the filter text, or every
// placed card in box order. A match whose card is not in `cardsByID` is
// left out.
QList<AnchorCandidate> anchorCandidates(AnchorFinderMode mode, const PlacedCardLookup &cardsByID,
    const VaultAnchorProjection &projection, const UnplacedCard &unplacedCard, const QString &filterText);

// Whether two indexes are one value and its copies, which share their data
// (their card lists stand at one address): a cheap test for a view that
// keeps what it derived from an index. The caller must keep `kept` alive,
// so that no other index can take its address meanwhile.
inline bool isSameIndex(const VaultIndex &index, const VaultIndex &kept)
{
    return &index.cards() == &kept.cards();
}

// The indentation of a row in browse mode: 14 points for every segment of
// the address beyond the first; none in the other modes.
int anchorRowIndentation(const ZettelCard &card, bool isBrowseMode);

// "anchor." and the card's address exactly as stored.
QString anchorRowIdentifier(const ZettelCard &card);

} // namespace sarvinel
