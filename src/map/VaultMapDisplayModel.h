#pragma once

#include "map/VaultMapHyperbolicTransform.h"
#include "model/CardKinds.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace sarvinel {

// The key of a map node: the synthetic origin, or a placed card by its id.
struct VaultMapDisplayNodeID {
    enum class Kind { origin, placed };

    Kind kind = Kind::origin;
    // The card id; empty for the origin.
    QString cardID;

    static VaultMapDisplayNodeID origin() { return {}; }
    static VaultMapDisplayNodeID placed(const QString &cardID) { return {Kind::placed, cardID}; }

    bool isOrigin() const { return kind == Kind::origin; }
    // "origin", or `placed("…")` with the id quoted as a string literal.
    QString description() const;

    bool operator==(const VaultMapDisplayNodeID &) const = default;
};

size_t qHash(const VaultMapDisplayNodeID &id, size_t seed = 0);

struct VaultMapDisplayNode {
    VaultMapDisplayNodeID id;
    // Absent only for the origin.
    std::optional<QString> cardID;
    // The card's address as written; "0" for the origin.
    QString displayID;
    QString title;
    bool isHub = false;
    // The number of segments of the card's address, wherever it hangs in
    // the tree; 0 for the origin.
    qint64 depth = 0;
    // Inside the unit disk; (0, 0) for the origin.
    QPointF basePosition;
    // Absent only for the origin.
    std::optional<VaultMapDisplayNodeID> parentID;
    // In map card order.
    QList<VaultMapDisplayNodeID> childIDs;
    // Carries the node's own frame (the disk translated until the node sits
    // at the centre) into its parent's; the identity for the origin. What
    // is drawn near a focus deep in the tree is composed from these steps,
    // since deep base positions all lie within rounding of the rim.
    VaultMapHyperbolicTransform localStep;

    // Positions compare exactly, not with QPointF's fuzzy equality.
    bool operator==(const VaultMapDisplayNode &other) const;
};

size_t qHash(const VaultMapDisplayNode &node, size_t seed = 0);

// A tree edge, from a parent to its child.
struct VaultMapDisplayEdge {
    VaultMapDisplayNodeID sourceID;
    VaultMapDisplayNodeID targetID;

    QString id() const;

    bool operator==(const VaultMapDisplayEdge &) const = default;
};

size_t qHash(const VaultMapDisplayEdge &edge, size_t seed = 0);

// One card link written in a card body, between two nodes of the map.
struct VaultMapAuthoredLinkEdge {
    VaultMapDisplayNodeID sourceID;
    VaultMapDisplayNodeID targetID;
    // The link's trimmed label, or its target as written when the label is
    // missing or blank.
    QString label;
    // The link exactly as written in the body.
    QString rawText;
    // The target is the source's tree parent, or the source the target's.
    bool followsFolgezettelStructure = false;

    QString id() const;

    bool operator==(const VaultMapAuthoredLinkEdge &) const = default;
};

size_t qHash(const VaultMapAuthoredLinkEdge &edge, size_t seed = 0);

// What the Vault Map draws: the placed cards as a Folgezettel tree under
// one origin node, each with its position in the Poincaré disk, and the
// card links between them. Built whole and replaced whole.
struct VaultMapDisplayModel {
    // The origin first, then the cards in map card order.
    QList<VaultMapDisplayNode> nodes;
    QList<VaultMapDisplayEdge> edges;
    QList<VaultMapAuthoredLinkEdge> authoredLinks;
    QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> nodesByID;
    // The index in `nodes` of each node's parent, −1 for the origin: what
    // a walk along the tree needs on every frame, without a look-up by id.
    QList<qsizetype> parentIndexes;
    // The index in `nodes` of each node, by id (the first of equal ids).
    QHash<VaultMapDisplayNodeID, qsizetype> indexesByID;

    // No nodes at all, not even the origin: what the map holds before a
    // vault is loaded.
    static const VaultMapDisplayModel &empty();

    bool operator==(const VaultMapDisplayModel &) const = default;
};

// Map card order: by address; cards at equal addresses by title in the
// standard order. Unlike box order, file names play no part.
bool vaultMapCardPrecedes(const ZettelCard &a, const ZettelCard &b);

// The display model of the placed cards (normally the index's cards in box
// order). Cards with an invalid address are left out; each other card
// hangs under the card of the longest proper prefix of its address, else
// under the origin. Never fails.
VaultMapDisplayModel buildVaultMapDisplayModel(const QList<ZettelCard> &cards);

// The index in `nodes` of each node, by id (the first of equal ids).
QHash<VaultMapDisplayNodeID, qsizetype> vaultMapNodeIndexes(const QList<VaultMapDisplayNode> &nodes);

// The index in `nodes` of each node's parent; −1 for a node without one or
// whose parent `nodes` lacks.
QList<qsizetype> vaultMapParentIndexes(
    const QList<VaultMapDisplayNode> &nodes, const QHash<VaultMapDisplayNodeID, qsizetype> &indexes);

// The card links of the cards (in map card order) that name another node
// of `nodesByID`, one edge per link as written.
QList<VaultMapAuthoredLinkEdge> buildVaultMapAuthoredLinks(
    const QList<ZettelCard> &cards, const QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> &nodesByID);

} // namespace sarvinel
