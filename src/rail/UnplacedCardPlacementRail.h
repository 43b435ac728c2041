#pragma once

#include "index/CardNeighborhood.h"
#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "model/MethodActionProposal.h"
#include "rail/AnchorFinderPanel.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace sarvinel {

class PlacementNeighborhoodRail;
class SeparatorSplitter;

struct UnplacedCardPlacementInputs {
    // The open vault's index: its placed cards in box order, by id, the
    // occupied addresses and the anchor projection.
    VaultIndex index;
    // The inbox card being placed.
    UnplacedCard unplacedCard;
    // The workbench's card for the anchor id, when it resolves.
    std::optional<ZettelCard> selectedAnchor;
    Binding<std::optional<QString>> selectedAnchorID;
    Binding<std::optional<MethodActionKind>> selectedPlacementAction;
    Binding<AnchorFinderMode> anchorFinderMode;
    Binding<QString> anchorFilterText;
    std::function<CardNeighborhood(const std::optional<ZettelCard> &)> anchorNeighborhood;
    // The workbench's placements; they write the files, select the new card
    // and report their own errors. The root text goes as typed.
    Action<const UnplacedCard &, const ZettelCard &, MethodActionKind> placeUnplacedCard;
    Action<const UnplacedCard &, const QString &> placeUnplacedRootCard;
};

// Whether no placed card holds this address, compared without regard to
// case (every text is free in a vault without placed cards).
bool isRootIDAvailable(const VaultIndex &index, const QString &text);

// The Nearby tab while an inbox card is selected: the Anchor Finder above,
// the chosen anchor's neighbourhood with the placement chooser below, the
// divider between them draggable. The rail holds the placement together: it
// resolves the anchor, works out the proposal of the chosen action, tells
// whether a typed root is free and calls the workbench's placements. It
// reacts to three events by writing workbench state, each write only when
// it changes something: when shown it takes the first placed card as the
// anchor if there is none; another inbox card clears the chosen action and
// the Root field (the anchor stays); another anchor clears the action.
class UnplacedCardPlacementRail final : public QWidget {
    Q_OBJECT

public:
    static constexpr int finderMinimumHeight = 220;
    static constexpr int finderIdealHeight = 330;
    static constexpr int neighborhoodMinimumHeight = 240;

    explicit UnplacedCardPlacementRail(QWidget *parent = nullptr);

    void setInputs(const UnplacedCardPlacementInputs &inputs);

    AnchorFinderPanel *anchorFinder() const { return m_finder; }
    PlacementNeighborhoodRail *neighborhoodRail() const { return m_neighborhood; }
    SeparatorSplitter *splitter() const { return m_split; }
    // The Root number as typed (the rail's own state).
    const QString &rootID() const { return m_rootID; }

private:
    // Writes what the rail's events call for; false when a write rendered
    // the rail again meanwhile, so these inputs are stale.
    bool handleEvents(const UnplacedCardPlacementInputs &inputs);
    void render();
    std::optional<ZettelCard> resolvedAnchor() const;
    const CardNeighborhood &anchorNeighborhood(const std::optional<ZettelCard> &anchor);
    void confirmPlacement();
    void confirmRootPlacement();

    UnplacedCardPlacementInputs m_inputs;
    QString m_rootID;
    // What the last render saw, to tell the events apart.
    std::optional<QString> m_unplacedCardID;
    std::optional<QString> m_lastAnchorID;
    int m_renderGeneration = 0;
    // The neighbourhood of the anchor in the index it was worked out from.
    std::optional<QString> m_neighborhoodAnchorID;
    VaultIndex m_neighborhoodIndex;
    CardNeighborhood m_neighborhoodValue;

    SeparatorSplitter *m_split = nullptr;
    AnchorFinderPanel *m_finder = nullptr;
    PlacementNeighborhoodRail *m_neighborhood = nullptr;
};

} // namespace sarvinel
