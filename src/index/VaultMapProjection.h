#pragma once

#include "index/CardLinkTable.h"
#include "index/PlacedCardTable.h"
#include "model/CardKinds.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>

namespace sarvinel {

// The key of a map node: a placed card or a literature note, by its id.
struct VaultMapNodeID {
    enum class Kind { placed, literature };

    Kind kind = Kind::placed;
    QString id;

    static VaultMapNodeID placed(const QString &id) { return {Kind::placed, id}; }
    static VaultMapNodeID literature(const QString &id) { return {Kind::literature, id}; }

    // `placed("…")` or `literature("…")`, the id quoted as a string literal.
    QString description() const;

    bool operator==(const VaultMapNodeID &) const = default;
};

size_t qHash(const VaultMapNodeID &id, size_t seed = 0);

struct VaultMapNode {
    using Kind = VaultMapNodeID::Kind;

    VaultMapNodeID id;
    Kind kind = Kind::placed;
    // The Zettel ID or the citation key, as written.
    QString displayID;
    QString title;
    // Always false for a literature note.
    bool isHub = false;

    bool operator==(const VaultMapNode &) const = default;
};

size_t qHash(const VaultMapNode &node, size_t seed = 0);

// One resolved reference written in a node's body.
struct VaultMapEdge {
    enum class Kind { cardLink, citation };

    VaultMapNodeID sourceID;
    VaultMapNodeID targetID;
    Kind kind = Kind::cardLink;
    // A card link's trimmed label, or its target as written when it has no
    // label or a blank one; a citation's key as written.
    QString label;
    // The reference exactly as written.
    QString rawText;

    // Source, target, kind and raw text joined by "-". The label is not part
    // of it, so a link written twice gives two edges with one id.
    QString id() const;

    bool operator==(const VaultMapEdge &) const = default;
};

size_t qHash(const VaultMapEdge &edge, size_t seed = 0);

// "cardLink" or "citation".
QString rawValue(VaultMapEdge::Kind kind);

// The reference graph of the vault: a node per placed card and literature
// note, an edge per card link or citation that resolves to one of them. It
// is part of the index's value; the map window draws its own model.
struct VaultMapProjection {
    // Placed cards in box order, then literature notes in literature order.
    QList<VaultMapNode> nodes;
    // The edges of each node that has any, as built.
    QHash<VaultMapNodeID, QList<VaultMapEdge>> baseEdgesBySourceID;
    // Edge lists recomputed by in-place edits; an override replaces the base
    // list of its source, and an empty one means the source has no edges.
    QHash<VaultMapNodeID, QList<VaultMapEdge>> edgeOverridesBySourceID;
    // Lower-cased Zettel ID → placed node; the first in node order wins.
    QHash<QString, VaultMapNodeID> placedNodeIDsByDisplayID;
    // Lower-cased citation key → literature node; the first wins.
    QHash<QString, VaultMapNodeID> literatureNodeIDsByDisplayID;

    // Every source's override list when it has one, else its base list. The
    // edges of one source keep their order; sources follow node order.
    QList<VaultMapEdge> effectiveEdges() const;

    // The patch after an in-place edit of one placed card that keeps its
    // Zettel ID (ignoring case). With the same id only the card's outgoing
    // edges are recomputed, as an override; a changed id moves every edge
    // to the new node and folds the overrides into the base.
    VaultMapProjection replacingCard(const ZettelCard &old, const ZettelCard &updated) const;
    // The patch after `removed` (if any) left the box at `removedPosition`
    // and `inserted` (if any) joined it at `insertedPosition`:
    // the tables and `notes` are those after the change, `links` tells which
    // cards link each address. The edges of every source that links an
    // address whose node changed are made again; like a build, the result
    // has no overrides.
    VaultMapProjection movingCards(const ZettelCard *removed, qsizetype removedPosition, const ZettelCard *inserted,
        qsizetype insertedPosition, const PlacedCardTable &cardsByID, const PlacedCardTable &cardsByZettelID,
        const QList<LiteratureNote> &notes, const CardLinkTable &links) const;

    bool operator==(const VaultMapProjection &) const = default;
};

// `cards` in box order, `notes` in literature order.
VaultMapProjection makeVaultMapProjection(const QList<ZettelCard> &cards, const QList<LiteratureNote> &notes);

// A projection of these nodes whose base edges are `edges` grouped by source
// (list order kept), with no overrides and the display-ID tables rebuilt.
VaultMapProjection normalizedMapProjection(QList<VaultMapNode> nodes, const QList<VaultMapEdge> &edges);

} // namespace sarvinel
