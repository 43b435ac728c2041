/*
 * Works out, from base positions in the unit disk, the transform that centres a node, the size of
 * its dot and the node under a click. The radius and the hit test each come in two forms: one
 * takes a transform, derives the scale or the disk points from it and hands them to the other,
 * which also serves callers that already have them. No state is kept between calls.
 */
#include "map/VaultMapNodeGeometry.h"

#include <algorithm>
#include <cmath>

namespace sarvinel {

std::optional<VaultMapHyperbolicTransform> VaultMapHyperbolicTransform::centering(
    const VaultMapDisplayNodeID &id, const QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> &nodesByID)
{
    const auto node = nodesByID.constFind(id);
    if (node == nodesByID.cend())
        return std::nullopt;
    if (id.isOrigin())
        return identity();
    VaultMapHyperbolicTransform centering;
    const VaultMapComplex base = VaultMapComplex::fromPoint(node->basePosition);
    // Moving by −base carries the node to the centre. Within 1e-6 of it the default transform
    // stands, and the clamp keeps p inside the rim.
    if (base.modulus() > 1e-6)
        centering.p = (-base).clampedToModulus(0.999999);
    return centering;
}

double vaultMapNodeRadiusAtScale(
    const VaultMapDisplayNode &node, const std::optional<VaultMapDisplayNodeID> &focusedID, double scale)
{
    if (focusedID && *focusedID == node.id)
        return 6.5;
    const double base = node.id.isOrigin() ? 3.0 : (node.childIDs.isEmpty() ? 1.5 : 2.2);
    // The square root makes the dot's area, not its width, follow the scale: a leaf at scale 4
    // gets 1.5 · 2 = 3, while at 0.09 its 0.45 is raised to 1.
    const double radius = base * std::sqrt(scale);
    return std::min(std::max(radius, 1.0), 7.0);
}

double vaultMapNodeRadius(const VaultMapDisplayNode &node, const std::optional<VaultMapDisplayNodeID> &focusedID,
    const VaultMapHyperbolicTransform &transform)
{
    if (focusedID && *focusedID == node.id)
        return 6.5;
    return vaultMapNodeRadiusAtScale(node, focusedID, transform.localScale(node.basePosition));
}

std::optional<VaultMapNodeHit> hitTestVaultMapNode(const std::optional<VaultMapDisplayNodeID> &,
    const QList<VaultMapDisplayNode> &nodes, QPointF location, const QRectF &diskRect,
    const VaultMapHyperbolicTransform &transform)
{
    std::vector<QPointF> diskPoints;
    diskPoints.reserve(size_t(nodes.size()));
    for (const VaultMapDisplayNode &node : nodes)
        diskPoints.push_back(transform.apply(node.basePosition));
    return hitTestVaultMapNodeAt(nodes, diskPoints, location, diskRect);
}

std::optional<VaultMapNodeHit> hitTestVaultMapNodeAt(const QList<VaultMapDisplayNode> &nodes,
    const std::vector<QPointF> &diskPoints, QPointF location, const QRectF &diskRect)
{
    // Written as negated comparisons so that a NaN size is turned away too.
    if (!(diskRect.width() > 0) || !(diskRect.height() > 0))
        return std::nullopt;
    const double midX = diskRect.x() + diskRect.width() / 2;
    const double midY = diskRect.y() + diskRect.height() / 2;
    // In a 200 by 100 rectangle at (0, 0) the radius is 50, so disk point (0.5, 0) is drawn at
    // (125, 50).
    const double radius = std::min(diskRect.width(), diskRect.height()) / 2;
    // Every node is hit within the same radius, so a click near a tiny dot
    // at the rim still lands.
    constexpr double hitRadius = 7;
    const VaultMapDisplayNode *best = nullptr;
    double bestDistance = 0;
    const qsizetype count = std::min(nodes.size(), qsizetype(diskPoints.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF &q = diskPoints[size_t(i)];
        const double dx = location.x() - (midX + radius * q.x());
        const double dy = location.y() - (midY + radius * q.y());
        // Far nodes are passed over without the exact distance.
        if (dx * dx + dy * dy > hitRadius * hitRadius * (1 + 1e-9))
            continue;
        const double distance = std::hypot(dx, dy);
        // The squared test lets through slightly more than 7, so the limit is checked again here;
        // the strict comparison keeps the earlier of two equally near nodes.
        if (distance <= hitRadius && (!best || distance < bestDistance)) {
            best = &nodes.at(i);
            bestDistance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    return VaultMapNodeHit{*best, bestDistance};
}

} // namespace sarvinel
