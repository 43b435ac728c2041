#pragma once

#include "map/VaultMapDisplayModel.h"
#include "map/VaultMapHyperbolicTransform.h"

#include <QHash>
#include <QList>
#include <QPointF>

namespace sarvinel {

// The wedge layout of the map's tree in the Poincaré disk. Each node owns an
// angular sector (a wedge) of its parent's frame; its children share the
// sector its parent's wedge fills when the node itself sits at the centre,
// in proportion to the square roots of their leaf counts, and lie at a
// hyperbolic distance from it that grows as they crowd together.

using VaultMapChildren = QHash<VaultMapDisplayNodeID, QList<VaultMapDisplayNodeID>>;
using VaultMapLeafCounts = QHash<VaultMapDisplayNodeID, double>;

// Where the layout puts a node: its base position in the disk, and its step
// from its parent. Every node has a frame of its own: the disk moved by a
// pure translation until the node sits at the centre. `localStep` carries
// the node's frame into its parent's: its p is where the node lies as seen
// from its parent, its theta the turn between the two frames. Composing
// steps from a node nearby keeps full precision where base positions, all
// within rounding of the rim deep in the tree, have lost it.
struct VaultMapPlacement {
    QPointF basePosition;
    VaultMapHyperbolicTransform localStep;

    bool operator==(const VaultMapPlacement &) const = default;
};

using VaultMapPlacements = QHash<VaultMapDisplayNodeID, VaultMapPlacement>;

// An angular sector in radians in the frame of the node's parent, and an
// extra hyperbolic distance added to the node's radial step.
struct VaultMapHyperbolicWedge {
    double startAngle = 0;
    double endAngle = 0;
    double radialOffset = 0;

    bool operator==(const VaultMapHyperbolicWedge &) const = default;
};

// The span brought into (0, 2π]; 0 becomes 2π.
double normalizedVaultMapSpan(double span);

// The number of leaves below every node that has a children entry (and,
// along the way, 1 for each leaf reached). The children map is a forest.
VaultMapLeafCounts vaultMapLeafCounts(const VaultMapChildren &children);

// The smallest angle between the middle directions of neighbouring wedges
// (including the wrap-around for a full circle), at least 0.01; for fewer
// than two wedges 0.45 of the span, within [0.22, π/2].
double vaultMapSiblingGap(const QList<VaultMapHyperbolicWedge> &wedges, double span);

// The hyperbolic distance from a parent to `count` children whose middle
// directions are `gap` apart, so that neighbours stay 1.18 apart; within
// [1.25 for one child or 0.92, 4.2].
double vaultMapRadialStep(qsizetype count, double gap);

// The placements of `origin` (the centre, no step) and of every node
// reachable from the roots, which share the full circle clockwise on screen
// from straight up.
VaultMapPlacements layoutVaultMapTree(const QList<VaultMapDisplayNodeID> &roots, const VaultMapChildren &children,
    const VaultMapLeafCounts &leafCounts, const VaultMapDisplayNodeID &origin);

// Places `key` at `step` (plus its wedge's offset) from its parent in the
// middle of its wedge, then its subtree. The wedge is in the parent's frame,
// whose centre lies at `parentPoint` in the disk (not kept within any
// radius, so that the turns between deep frames stay right). `depth` is
// handed down and changes nothing in the geometry.
void layoutVaultMapSubtree(const VaultMapDisplayNodeID &key, qint64 depth, VaultMapComplex parentPoint,
    const VaultMapHyperbolicWedge &wedge, double step, const VaultMapChildren &children,
    const VaultMapLeafCounts &leafCounts, VaultMapPlacements &placements);

} // namespace sarvinel
