#pragma once

#include "map/VaultMapDisplayModel.h"
#include "map/VaultMapHyperbolicTransform.h"

#include <QHash>
#include <QPointF>

#include <optional>
#include <vector>

namespace sarvinel {

// The map is drawn in the frame of an anchor node: the view's transform
// takes points seen from the anchor (the anchor at the centre) to the disk.
// With the origin as anchor those points are the base positions, as long as
// they keep their precision; a focus deeper in the tree anchors the view at
// itself, and the points come from composing the nodes' local steps
// outwards from it, so that its neighbourhood keeps every digit while far
// nodes fall to the rim.

// Whether a view that centres `node` may be drawn from base positions: the
// node and everything drawn around it lie far enough inside the rim.
bool vaultMapNodeIsShallow(const VaultMapDisplayNode &node);

// The frame of `to` seen from `from`: the transform that carries points
// seen from `to` to points seen from `from`, composed from the local steps
// along the tree path between the two. None when the model lacks either.
std::optional<VaultMapHyperbolicTransform> vaultMapRelativeFrame(const VaultMapDisplayNodeID &from,
    const VaultMapDisplayNodeID &to, const QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> &nodesByID);

// Where `transform`, given in the frame of `anchor`, takes every node of
// the model, in model order, not yet kept inside the drawn radius. An
// anchor the model lacks counts as the origin.
void vaultMapAnchoredPoints(const VaultMapDisplayModel &model, const VaultMapDisplayNodeID &anchor,
    const VaultMapHyperbolicTransform &transform, std::vector<VaultMapComplex> &points);

// The magnification at a node against the home view, from where it is
// drawn (`drawn`, not kept inside any radius) and its base position; within
// [0.03, 40] as the transforms' local scale.
double vaultMapDrawnScale(VaultMapComplex drawn, QPointF basePosition);

} // namespace sarvinel
