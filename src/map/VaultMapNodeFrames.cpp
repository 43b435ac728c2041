#include "map/VaultMapNodeFrames.h"

#include <algorithm>

namespace sarvinel {

namespace {

// A node this far from the centre is within a hyperbolic distance of 5.3
// of the origin: the nodes shown around it (within about 7 of it) then lie
// well inside the radius that base positions keep (0.999999, a distance of
// 14.5), and centring it leaves rounding far below a pixel.
constexpr double shallowLimit = 0.99;

} // namespace

bool vaultMapNodeIsShallow(const VaultMapDisplayNode &node)
{
    const VaultMapComplex base = VaultMapComplex::fromPoint(node.basePosition);
    return base.squaredModulus() <= shallowLimit * shallowLimit;
}

std::optional<VaultMapHyperbolicTransform> vaultMapRelativeFrame(const VaultMapDisplayNodeID &from,
    const VaultMapDisplayNodeID &to, const QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> &nodesByID)
{
    if (!nodesByID.contains(from) || !nodesByID.contains(to))
        return std::nullopt;
    // The ancestors of `from`, itself first, each with the frame of `from`
    // seen from it.
    QHash<VaultMapDisplayNodeID, VaultMapHyperbolicTransform> upFrom;
    VaultMapHyperbolicTransform seen;
    for (auto node = nodesByID.constFind(from); node != nodesByID.cend();) {
        if (upFrom.contains(node->id))
            break;
        upFrom.insert(node->id, seen);
        seen = node->localStep.composedWithoutLimit(seen);
        if (!node->parentID)
            break;
        node = nodesByID.constFind(*node->parentID);
    }
    // Up from `to` to the first common ancestor, composing the steps down.
    VaultMapHyperbolicTransform down;
    qsizetype guard = nodesByID.size();
    for (auto node = nodesByID.constFind(to); node != nodesByID.cend() && guard-- >= 0;) {
        const auto common = upFrom.constFind(node->id);
        if (common != upFrom.cend())
            return common->invertedWithoutLimit().composedWithoutLimit(down);
        down = node->localStep.composedWithoutLimit(down);
        if (!node->parentID)
            break;
        node = nodesByID.constFind(*node->parentID);
    }
    // No common ancestor: both hang from tops of their own, taken as one.
    return seen.invertedWithoutLimit().composedWithoutLimit(down);
}

void vaultMapAnchoredPoints(const VaultMapDisplayModel &model, const VaultMapDisplayNodeID &anchor,
    const VaultMapHyperbolicTransform &transform, std::vector<VaultMapComplex> &points)
{
    const qsizetype count = model.nodes.size();
    points.resize(size_t(count));
    const auto anchorNode = model.nodesByID.constFind(anchor);
    if (anchor.isOrigin() || anchorNode == model.nodesByID.cend()) {
        for (qsizetype i = 0; i < count; ++i)
            points[size_t(i)] = transform.mappedWithoutLimit(model.nodes.at(i).basePosition);
        return;
    }
    const QList<qsizetype> ownParents = model.parentIndexes.size() == count
        ? QList<qsizetype>()
        : vaultMapParentIndexes(model.nodes, vaultMapNodeIndexes(model.nodes));
    const QList<qsizetype> &parents = ownParents.isEmpty() ? model.parentIndexes : ownParents;
    qsizetype anchorIndex = -1;
    for (qsizetype i = 0; i < count && anchorIndex < 0; ++i) {
        if (model.nodes.at(i).id == anchor)
            anchorIndex = i;
    }

    // Each node's frame as drawn: the view after the frames from the anchor.
    std::vector<VaultMapHyperbolicTransform> frames(static_cast<size_t>(count));
    std::vector<char> known(size_t(count), 0);
    // Up from the anchor to the top of the tree, stepping back each time.
    qsizetype top = anchorIndex;
    frames[size_t(top)] = transform;
    known[size_t(top)] = 1;
    while (parents.at(top) >= 0 && !known[size_t(parents.at(top))]) {
        const qsizetype parent = parents.at(top);
        frames[size_t(parent)] =
            frames[size_t(top)].composedWithoutLimit(model.nodes.at(top).localStep.invertedWithoutLimit());
        known[size_t(parent)] = 1;
        top = parent;
    }
    // Every other node from its parent; a node whose parent the model lacks
    // hangs from the top.
    std::vector<qsizetype> pending;
    for (qsizetype i = 0; i < count; ++i) {
        // The ancestors not yet placed, nearest first (a loop of parents,
        // which no built model has, ends the climb).
        for (qsizetype node = i; !known[size_t(node)] && qsizetype(pending.size()) < count;
             node = parents.at(node)) {
            pending.push_back(node);
            if (parents.at(node) < 0)
                break;
        }
        while (!pending.empty()) {
            const qsizetype node = pending.back();
            pending.pop_back();
            const qsizetype parent = parents.at(node) >= 0 ? parents.at(node) : top;
            frames[size_t(node)] = frames[size_t(parent)].composedWithoutLimit(model.nodes.at(node).localStep);
            known[size_t(node)] = 1;
        }
    }
    for (qsizetype i = 0; i < count; ++i)
        points[size_t(i)] = frames[size_t(i)].p;
}

double vaultMapDrawnScale(VaultMapComplex drawn, QPointF basePosition)
{
    // A Möbius map keeps hyperbolic lengths, so its magnification at a
    // point is the ratio of the conformal factors there and where it went.
    const double there = std::max(1 - drawn.squaredModulus(), 0.0);
    const double home = std::max(1 - VaultMapComplex::fromPoint(basePosition).squaredModulus(), 1e-300);
    return std::clamp(there / home, 0.03, 40.0);
}

} // namespace sarvinel
