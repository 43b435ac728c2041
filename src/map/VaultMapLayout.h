#pragma once

#include "map/VaultMapDisplayModel.h"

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
using VaultMapPositions = QHash<VaultMapDisplayNodeID, QPointF>;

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

// Base positions of `origin` (the centre) and of every node reachable from
// the roots, which share the full circle clockwise on screen from straight
// up.
VaultMapPositions layoutVaultMapTree(const QList<VaultMapDisplayNodeID> &roots, const VaultMapChildren &children,
    const VaultMapLeafCounts &leafCounts, const VaultMapDisplayNodeID &origin);

// Places `key` at `step` (plus its wedge's offset) from the parent point
// `parentPoint` in the middle of its wedge, then its subtree. `depth` is
// handed down and changes nothing in the geometry.
void layoutVaultMapSubtree(const VaultMapDisplayNodeID &key, qint64 depth, QPointF parentPoint,
    const VaultMapHyperbolicWedge &wedge, double step, const VaultMapChildren &children,
    const VaultMapLeafCounts &leafCounts, VaultMapPositions &positions);

} // namespace sarvinel
