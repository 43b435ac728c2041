#pragma once

#include "map/VaultMapDisplayModel.h"
#include "map/VaultMapHyperbolicTransform.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace sarvinel {

// A node under a click, and how far (in points) the click lies from its
// drawn centre.
struct VaultMapNodeHit {
    VaultMapDisplayNode node;
    double distance = 0;

    bool operator==(const VaultMapNodeHit &) const = default;
};

// The radius in points of a node's dot under `transform`: 6.5 for the
// focused node, else 3.0 (origin), 2.2 (a card with children) or 1.5 grown
// with the local scale at the node, within [1, 7].
double vaultMapNodeRadius(const VaultMapDisplayNode &node, const std::optional<VaultMapDisplayNodeID> &focusedID,
    const VaultMapHyperbolicTransform &transform);

// The same for a node magnified `scale` times against the home view.
double vaultMapNodeRadiusAtScale(
    const VaultMapDisplayNode &node, const std::optional<VaultMapDisplayNodeID> &focusedID, double scale);

// The node drawn nearest to `location` (view coordinates) within 7 points,
// whatever its dot size; of equally near nodes the first in `nodes`. The
// unit disk fills the largest centred circle of `diskRect`; a rectangle
// without area hits nothing.
std::optional<VaultMapNodeHit> hitTestVaultMapNode(const std::optional<VaultMapDisplayNodeID> &focusedID,
    const QList<VaultMapDisplayNode> &nodes, QPointF location, const QRectF &diskRect,
    const VaultMapHyperbolicTransform &transform);

// The same for nodes drawn at `diskPoints` (in `nodes` order).
std::optional<VaultMapNodeHit> hitTestVaultMapNodeAt(const QList<VaultMapDisplayNode> &nodes,
    const std::vector<QPointF> &diskPoints, QPointF location, const QRectF &diskRect);

} // namespace sarvinel
