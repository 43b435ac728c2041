#pragma once

#include "map/VaultMapCanvasScene.h"

#include <QHash>
#include <QList>

namespace sarvinel {

// An unordered pair of nodes, stored with the node whose description sorts
// first as `first` (the link's source when both describe alike), so that
// both directions of a link make the same pair.
struct VaultMapDisplayNodePair {
    VaultMapDisplayNodeID first;
    VaultMapDisplayNodeID second;

    static VaultMapDisplayNodePair normalized(const VaultMapDisplayNodeID &source, const VaultMapDisplayNodeID &target);

    bool operator==(const VaultMapDisplayNodePair &) const = default;
};

size_t qHash(const VaultMapDisplayNodePair &pair, size_t seed = 0);

// The three overlay passes, between the tree edges and the nodes: the
// authored links around one node, the links among pinned cards, and the
// pinned-card markers. `recordIndex` finds a node's record by id; ids it
// lacks are skipped.
void appendVaultMapOverlays(const VaultMapCanvasInput &input, const QList<VaultMapNodeRecord> &records,
    const QHash<VaultMapDisplayNodeID, qsizetype> &recordIndex, QList<VaultMapSceneShape> &shapes);

} // namespace sarvinel
