#include "index/VaultMapProjection.h"

#include "platform/ParallelWork.h"
#include "platform/CodePoints.h"
#include "platform/TextCompare.h"

#include <QSet>

#include <vector>

namespace sarvinel {

namespace {

// The text between double quotes as a string literal writes it: quotes,
// backslashes and control characters escaped, everything else as it is.
void appendQuoted(QString &out, QStringView text)
{
    out.append(u'"');
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        switch (c) {
        case U'"':
            out.append(QLatin1String("\\\""));
            break;
        case U'\\':
            out.append(QLatin1String("\\\\"));
            break;
        case U'\0':
            out.append(QLatin1String("\\0"));
            break;
        case U'\t':
            out.append(QLatin1String("\\t"));
            break;
        case U'\n':
            out.append(QLatin1String("\\n"));
            break;
        case U'\r':
            out.append(QLatin1String("\\r"));
            break;
        default:
            if (QChar::category(c) == QChar::Other_Control)
                out.append(QLatin1String("\\u{") + QString::number(uint(c), 16) + u'}');
            else
                appendCodePoint(out, c);
        }
    }
    out.append(u'"');
}

QString caseName(VaultMapNodeID::Kind kind)
{
    return kind == VaultMapNodeID::Kind::placed ? QStringLiteral("placed") : QStringLiteral("literature");
}

VaultMapNode placedNode(const ZettelCard &card)
{
    return {VaultMapNodeID::placed(card.id), VaultMapNode::Kind::placed, card.zettelID, card.title, card.isHub()};
}

VaultMapNode literatureNode(const LiteratureNote &note)
{
    return {VaultMapNodeID::literature(note.id), VaultMapNode::Kind::literature, note.citekey, note.title, false};
}

// Both display-ID tables from the nodes; the first node wins a key.
void fillDisplayTables(VaultMapProjection &projection)
{
    projection.placedNodeIDsByDisplayID.clear();
    projection.literatureNodeIDsByDisplayID.clear();
    projection.placedNodeIDsByDisplayID.reserve(projection.nodes.size());
    for (const VaultMapNode &node : std::as_const(projection.nodes)) {
        QHash<QString, VaultMapNodeID> &table = node.kind == VaultMapNode::Kind::placed
            ? projection.placedNodeIDsByDisplayID
            : projection.literatureNodeIDsByDisplayID;
        const QString key = node.displayID.toLower();
        if (!table.contains(key))
            table.insert(key, node.id);
    }
}

// The edges of one source: its card links that name a placed card, then
// its citations whose key names a literature note, each in body order.
// Citations never resolve to bibliography entries.
QList<VaultMapEdge> edgesFrom(
    const VaultMapNodeID &source, const CardReferences &references, const VaultMapProjection &tables)
{
    QList<VaultMapEdge> edges;
    for (const CardLinkReference &link : references.cardLinks) {
        const auto target = tables.placedNodeIDsByDisplayID.constFind(link.targetZettelID.toLower());
        if (target != tables.placedNodeIDsByDisplayID.cend())
            edges.append({source, *target, VaultMapEdge::Kind::cardLink, link.displayLabel(), link.rawText});
    }
    for (const CitationReference &citation : references.citationReferences) {
        const auto target = tables.literatureNodeIDsByDisplayID.constFind(citation.key.toLower());
        if (target != tables.literatureNodeIDsByDisplayID.cend())
            edges.append({source, *target, VaultMapEdge::Kind::citation, citation.key, citation.rawText});
    }
    // The map keeps every card's edges for as long as the index.
    edges.squeeze();
    return edges;
}

} // namespace

QString VaultMapNodeID::description() const
{
    QString text = caseName(kind);
    text.append(u'(');
    appendQuoted(text, id);
    text.append(u')');
    return text;
}

size_t qHash(const VaultMapNodeID &id, size_t seed)
{
    return qHashMulti(seed, int(id.kind), id.id);
}

size_t qHash(const VaultMapNode &node, size_t seed)
{
    return qHashMulti(seed, node.id, int(node.kind), node.displayID, node.title, node.isHub);
}

QString rawValue(VaultMapEdge::Kind kind)
{
    return kind == VaultMapEdge::Kind::cardLink ? QStringLiteral("cardLink") : QStringLiteral("citation");
}

QString VaultMapEdge::id() const
{
    return sourceID.description() + u'-' + targetID.description() + u'-' + rawValue(kind) + u'-' + rawText;
}

size_t qHash(const VaultMapEdge &edge, size_t seed)
{
    return qHashMulti(seed, edge.sourceID, edge.targetID, int(edge.kind), edge.label, edge.rawText);
}

VaultMapProjection makeVaultMapProjection(const QList<ZettelCard> &cards, const QList<LiteratureNote> &notes)
{
    VaultMapProjection projection;
    projection.nodes.reserve(cards.size() + notes.size());
    for (const ZettelCard &card : cards)
        projection.nodes.append(placedNode(card));
    for (const LiteratureNote &note : notes)
        projection.nodes.append(literatureNode(note));
    fillDisplayTables(projection);

    // Literature notes are sources too; a card linking its own Zettel ID
    // gets an edge to itself. Each source's edges are found on its own, on
    // several threads; the table is then filled in source order.
    const qsizetype sourceCount = cards.size() + notes.size();
    const auto sourceID = [&](qsizetype source) {
        return source < cards.size() ? VaultMapNodeID::placed(cards.at(source).id)
                                     : VaultMapNodeID::literature(notes.at(source - cards.size()).id);
    };
    std::vector<QList<VaultMapEdge>> edgesBySource(static_cast<std::size_t>(sourceCount));
    forEachIndexInParallel(sourceCount, 512, [&](qsizetype source) {
        const CardReferences &references
            = source < cards.size() ? cards.at(source).references : notes.at(source - cards.size()).references;
        edgesBySource[std::size_t(source)] = edgesFrom(sourceID(source), references, projection);
    });
    projection.baseEdgesBySourceID.reserve(sourceCount);
    for (qsizetype source = 0; source < sourceCount; ++source) {
        QList<VaultMapEdge> &edges = edgesBySource[std::size_t(source)];
        if (!edges.isEmpty())
            projection.baseEdgesBySourceID.insert(edges.constFirst().sourceID, std::move(edges));
    }
    return projection;
}

VaultMapProjection normalizedMapProjection(QList<VaultMapNode> nodes, const QList<VaultMapEdge> &edges)
{
    VaultMapProjection projection;
    projection.nodes = std::move(nodes);
    for (const VaultMapEdge &edge : edges)
        projection.baseEdgesBySourceID[edge.sourceID].append(edge);
    fillDisplayTables(projection);
    return projection;
}

QList<VaultMapEdge> VaultMapProjection::effectiveEdges() const
{
    QList<VaultMapEdge> edges;
    QSet<VaultMapNodeID> visited;
    visited.reserve(nodes.size());
    const auto appendEdgesOf = [&](const VaultMapNodeID &source) {
        if (visited.contains(source))
            return;
        visited.insert(source);
        if (const auto found = edgeOverridesBySourceID.constFind(source); found != edgeOverridesBySourceID.cend())
            edges.append(*found);
        else if (const auto base = baseEdgesBySourceID.constFind(source); base != baseEdgesBySourceID.cend())
            edges.append(*base);
    };
    for (const VaultMapNode &node : nodes)
        appendEdgesOf(node.id);
    // Sources that are no node (not made by a build, but a projection is a
    // plain value) still count.
    for (auto it = baseEdgesBySourceID.cbegin(); it != baseEdgesBySourceID.cend(); ++it)
        appendEdgesOf(it.key());
    for (auto it = edgeOverridesBySourceID.cbegin(); it != edgeOverridesBySourceID.cend(); ++it)
        appendEdgesOf(it.key());
    return edges;
}

VaultMapProjection VaultMapProjection::replacingCard(const ZettelCard &old, const ZettelCard &updated) const
{
    QList<VaultMapNode> patchedNodes = nodes;
    const bool sameNode = old.id == updated.id && old.title == updated.title && old.zettelID == updated.zettelID
        && old.isHub() == updated.isHub();
    if (!sameNode) {
        const VaultMapNode node = placedNode(updated);
        for (VaultMapNode &candidate : patchedNodes) {
            if (candidate.kind == VaultMapNode::Kind::placed && candidate.id.id == old.id)
                candidate = node;
        }
    }

    const VaultMapNodeID newSource = VaultMapNodeID::placed(updated.id);
    if (old.id == updated.id) {
        // The card keeps its node id and (ignoring case) its Zettel ID, so
        // the display tables and every edge pointing at it stay valid; only
        // its own edges are recomputed, even when none are left.
        VaultMapProjection patched = *this;
        patched.nodes = std::move(patchedNodes);
        patched.edgeOverridesBySourceID.insert(newSource, edgesFrom(newSource, updated.references, *this));
        return patched;
    }

    // A changed id: every edge leaves the old node or points at the new one,
    // and the overrides are folded into the base.
    const VaultMapNodeID oldSource = VaultMapNodeID::placed(old.id);
    VaultMapProjection patched;
    patched.nodes = std::move(patchedNodes);
    // Start from the base as it stands (shared) and change only the sources
    // that need it: the table is copied once and never rehashed, and the
    // edge lists of the remaining sources stay shared.
    QHash<VaultMapNodeID, QList<VaultMapEdge>> &base = patched.baseEdgesBySourceID;
    base = baseEdgesBySourceID;
    for (auto it = edgeOverridesBySourceID.cbegin(); it != edgeOverridesBySourceID.cend(); ++it) {
        if (it->isEmpty())
            base.remove(it.key());
        else
            base.insert(it.key(), *it);
    }
    base.remove(oldSource);
    QList<VaultMapNodeID> pointingAtOld;
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        for (const VaultMapEdge &edge : *it) {
            if (edge.targetID == oldSource) {
                pointingAtOld.append(it.key());
                break;
            }
        }
    }
    for (const VaultMapNodeID &source : std::as_const(pointingAtOld)) {
        for (VaultMapEdge &edge : base[source]) {
            if (edge.targetID == oldSource)
                edge.targetID = newSource;
        }
    }

    if (old.zettelID.toLower() == updated.zettelID.toLower()) {
        // The keys stay; only the entry that named the old node changes.
        patched.placedNodeIDsByDisplayID = placedNodeIDsByDisplayID;
        patched.literatureNodeIDsByDisplayID = literatureNodeIDsByDisplayID;
        const QString key = updated.zettelID.toLower();
        const auto entry = patched.placedNodeIDsByDisplayID.constFind(key);
        if (entry != patched.placedNodeIDsByDisplayID.cend() && *entry == oldSource)
            patched.placedNodeIDsByDisplayID.insert(key, newSource);
    } else {
        fillDisplayTables(patched);
    }

    const QList<VaultMapEdge> newEdges = edgesFrom(newSource, updated.references, patched);
    if (!newEdges.isEmpty())
        patched.baseEdgesBySourceID[newSource].append(newEdges);
    return patched;
}

VaultMapProjection VaultMapProjection::movingCards(const ZettelCard *removed, qsizetype removedPosition,
    const ZettelCard *inserted, qsizetype insertedPosition, const PlacedCardTable &cardsByID,
    const PlacedCardTable &cardsByZettelID, const QList<LiteratureNote> &notes, const CardLinkTable &links) const
{
    // The result is what a build of the lists gives: overrides are folded
    // into the base, and a source left with no edge has no base entry.
    VaultMapProjection patched;
    patched.placedNodeIDsByDisplayID = placedNodeIDsByDisplayID;
    patched.literatureNodeIDsByDisplayID = literatureNodeIDsByDisplayID;
    QHash<VaultMapNodeID, QList<VaultMapEdge>> &base = patched.baseEdgesBySourceID;
    const auto store = [&base](const VaultMapNodeID &source, QList<VaultMapEdge> edges) {
        if (edges.isEmpty())
            base.remove(source);
        else
            base.insert(source, std::move(edges));
    };

    // Each address of the two cards names the first placed card holding it.
    QHash<QString, std::optional<VaultMapNodeID>> changedNodes;
    for (const ZettelCard *card : {removed, inserted}) {
        if (!card)
            continue;
        const QString key = card->zettelID.toLower();
        const ZettelCard *first = cardsByZettelID.pointer(key);
        const std::optional<VaultMapNodeID> node
            = first ? std::optional<VaultMapNodeID>(VaultMapNodeID::placed(first->id)) : std::nullopt;
        const auto entry = placedNodeIDsByDisplayID.constFind(key);
        const std::optional<VaultMapNodeID> held = entry == placedNodeIDsByDisplayID.cend()
            ? std::nullopt
            : std::optional<VaultMapNodeID>(*entry);
        if (node != held)
            changedNodes.insert(key, node);
    }
    QSet<QString> changedKeys;
    for (auto it = changedNodes.cbegin(); it != changedNodes.cend(); ++it)
        changedKeys.insert(it.key());

    // The three tables over every node are copied at once.
    runConcurrently(
        [&] {
            // Placed nodes lead the list in box order.
            patched.nodes.reserve(nodes.size() + 1);
            const qsizetype keptCount = nodes.size() - (removed ? 1 : 0);
            const auto appendKept = [&](qsizetype from, qsizetype to) {
                for (qsizetype i = from; i < to; ++i)
                    patched.nodes.append(nodes.at(removed && i >= removedPosition ? i + 1 : i));
            };
            if (inserted) {
                appendKept(0, insertedPosition);
                patched.nodes.append(placedNode(*inserted));
                appendKept(insertedPosition, keptCount);
            } else {
                appendKept(0, keptCount);
            }
        },
        [&] {
            base = baseEdgesBySourceID;
            for (auto it = edgeOverridesBySourceID.cbegin(); it != edgeOverridesBySourceID.cend(); ++it)
                store(it.key(), *it);
            base.detach();
        },
        [&] {
            for (auto it = changedNodes.cbegin(); it != changedNodes.cend(); ++it) {
                if (*it)
                    patched.placedNodeIDsByDisplayID.insert(it.key(), **it);
                else
                    patched.placedNodeIDsByDisplayID.remove(it.key());
            }
        });

    // The two cards' own edges; a removed card with the id of another
    // (the inserted one) leaves its edges to that card.
    if (removed && !(inserted && inserted->id == removed->id))
        base.remove(VaultMapNodeID::placed(removed->id));
    if (inserted) {
        const VaultMapNodeID source = VaultMapNodeID::placed(inserted->id);
        store(source, edgesFrom(source, inserted->references, patched));
    }
    // Every other source that links an address whose node changed; the
    // table may offer a source twice, or one that no longer links it,
    // whose edges are then made again as they were.
    QSet<QString> remadeNotes;
    links.forEachCardLinking(changedKeys, [&](const CardLinkTable::Entry &entry) {
        if (entry.id.kind == CardFieldItem::Kind::placed) {
            if (inserted && entry.id.id == inserted->id)
                return;
            if (const ZettelCard *card = cardsByID.pointer(entry.id.id)) {
                const VaultMapNodeID source = VaultMapNodeID::placed(card->id);
                store(source, edgesFrom(source, card->references, patched));
            }
        } else if (entry.id.kind == CardFieldItem::Kind::literature) {
            remadeNotes.insert(entry.id.id);
        }
    });
    if (!remadeNotes.isEmpty()) {
        for (const LiteratureNote &note : notes) {
            if (!remadeNotes.contains(note.id))
                continue;
            const VaultMapNodeID source = VaultMapNodeID::literature(note.id);
            store(source, edgesFrom(source, note.references, patched));
        }
    }
    return patched;
}

} // namespace sarvinel
