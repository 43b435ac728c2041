/*
 * Turns the authored links and pinned cards of one map frame into translucent lines and circles,
 * appended to the caller's shape list. One painter object holds references to the frame's input,
 * node records, id index and output list, and runs three passes over them in a fixed order. Each
 * pass picks its links or ids from the input, resolves ids to records, and skips those without
 * one. Append order is painting order, so later passes lie over earlier ones. While the map moves,
 * the same shapes are built with lower opacities.
 */
#include "map/VaultMapCanvasOverlays.h"

#include <algorithm>

namespace sarvinel {

namespace {

// Holds references only, so it must not outlive the call that supplies them. The passes share no
// state but the shape list.
class OverlayPainter {
public:
    OverlayPainter(const VaultMapCanvasInput &input, const QList<VaultMapNodeRecord> &records,
        const QHash<VaultMapDisplayNodeID, qsizetype> &recordIndex, QList<VaultMapSceneShape> &shapes)
        : m_input(input)
        , m_records(records)
        , m_recordIndex(recordIndex)
        , m_shapes(shapes)
    {
    }

    void authoredLinks();
    void pinnedCardLinks();
    void pinnedCardMarkers();

private:
    const VaultMapNodeRecord *record(const VaultMapDisplayNodeID &id) const
    {
        // The index value is a position in `m_records`, so index and list must describe the same
        // model order. The returned pointer goes into that list; null means the id is not indexed.
        const auto found = m_recordIndex.constFind(id);
        return found == m_recordIndex.cend() ? nullptr : &m_records.at(*found);
    }
    bool isFocused(const VaultMapNodeRecord &record) const { return record.node->id == m_input.focusedNodeID; }
    bool moving() const { return m_input.isMoving; }

    // A line of any overlay; skipped when an end names no node.
    void line(const VaultMapAuthoredLinkEdge &link, VaultMapColor color)
    {
        const VaultMapNodeRecord *source = record(link.sourceID);
        const VaultMapNodeRecord *target = record(link.targetID);
        if (!source || !target)
            return;
        // The path starts from disk points, not view points, because the geodesic is computed in
        // the unit disk and mapped to the view afterwards.
        m_shapes.append(VaultMapScenePath{vaultMapEdgePath(source->diskPoint, target->diskPoint, m_input.diskRect),
            VaultMapPaint{color, moving() ? 0.28 : 0.62}, moving() ? 0.85 : 1.25});
    }

    void linkMark(const VaultMapDisplayNodeID &id, VaultMapColor color)
    {
        const VaultMapNodeRecord *node = record(id);
        if (!node)
            return;
        // The floor keeps small nodes visibly marked: a node radius of 2 gives 6 rather than 5, a
        // radius of 5 gives 8.
        const double radius = isFocused(*node) ? 9.5 : std::max(node->radius + 3, 6.0);
        m_shapes.append(VaultMapSceneCircle{node->viewPoint, radius, VaultMapPaint{color, moving() ? 0.04 : 0.08},
            VaultMapPaint{color, moving() ? 0.26 : 0.52}, 1});
    }

    void pinnedLinkRing(const VaultMapNodeRecord &node, VaultMapColor color)
    {
        // Unfilled and tighter than the other circles: a node radius of 2 gives 4.2, a radius of 3
        // gives 4.8.
        const double radius = isFocused(node) ? 8.3 : std::max(node.radius + 1.8, 4.2);
        m_shapes.append(VaultMapSceneCircle{node.viewPoint, radius, std::nullopt,
            VaultMapPaint{color, moving() ? 0.32 : 0.8}, moving() ? 0.8 : 1.2});
    }

    const VaultMapCanvasInput &m_input;
    const QList<VaultMapNodeRecord> &m_records;
    const QHash<VaultMapDisplayNodeID, qsizetype> &m_recordIndex;
    QList<VaultMapSceneShape> &m_shapes;
};

void OverlayPainter::authoredLinks()
{
    if (!m_input.visibleLinkNodeID)
        return;
    const VaultMapNodeRecord *anchor = record(*m_input.visibleLinkNodeID);
    if (!anchor)
        return;
    const VaultMapDisplayNodeID &v = anchor->node->id;
    const bool outbound = m_input.showsOutboundLinks;
    const bool inbound = m_input.showsInboundLinks;

    // These point into the model's own link list, which stays unchanged while the pass runs.
    QList<const VaultMapAuthoredLinkEdge *> outboundLinks;
    QList<const VaultMapAuthoredLinkEdge *> inboundLinks;
    for (const VaultMapAuthoredLinkEdge &link : m_input.model.authoredLinks) {
        if (outbound && link.sourceID == v)
            outboundLinks.append(&link);
        if (inbound && link.targetID == v)
            inboundLinks.append(&link);
    }
    QSet<VaultMapDisplayNodeID> inboundSources;
    for (const VaultMapAuthoredLinkEdge *link : inboundLinks)
        inboundSources.insert(link->sourceID);
    // A card linked both ways gets one purple line instead of an orange and
    // a blue one; only when both directions are shown.
    QSet<VaultMapDisplayNodeID> bothWays;
    // Holds one outbound link per card linked both ways; repeats of that link are dropped by the
    // `bothWays` test.
    QList<const VaultMapAuthoredLinkEdge *> reciprocalLinks;
    if (outbound && inbound) {
        for (const VaultMapAuthoredLinkEdge *link : outboundLinks) {
            if (inboundSources.contains(link->targetID) && !bothWays.contains(link->targetID)) {
                bothWays.insert(link->targetID);
                reciprocalLinks.append(link);
            }
        }
    }

    // Lines are drawn per link but marks per card, so these sets keep repeated links from stacking
    // several translucent marks on one node.
    QSet<VaultMapDisplayNodeID> outboundTargets;
    QSet<VaultMapDisplayNodeID> inboundOnly;
    for (const VaultMapAuthoredLinkEdge *link : outboundLinks) {
        if (bothWays.contains(link->targetID))
            continue;
        line(*link, VaultMapColor::outboundLink);
        outboundTargets.insert(link->targetID);
    }
    for (const VaultMapAuthoredLinkEdge *link : inboundLinks) {
        if (bothWays.contains(link->sourceID))
            continue;
        line(*link, VaultMapColor::inboundLink);
        inboundOnly.insert(link->sourceID);
    }
    for (const VaultMapAuthoredLinkEdge *link : reciprocalLinks)
        line(*link, VaultMapColor::reciprocalLink);

    // Marks come after every line of this pass, so they cover the line ends. Set iteration order
    // is unspecified, so the order of these marks is too.
    for (const VaultMapDisplayNodeID &id : std::as_const(outboundTargets))
        linkMark(id, VaultMapColor::outboundLink);
    for (const VaultMapDisplayNodeID &id : std::as_const(inboundOnly))
        linkMark(id, VaultMapColor::inboundLink);
    for (const VaultMapAuthoredLinkEdge *link : reciprocalLinks)
        linkMark(link->targetID, VaultMapColor::reciprocalLink);

    // The ring's colour follows the directions shown, not the links found, so a node without any
    // links still gets its ring.
    VaultMapColor ringColor = VaultMapColor::outboundLink;
    if (outbound && inbound)
        ringColor = VaultMapColor::reciprocalLink;
    else if (inbound)
        ringColor = VaultMapColor::inboundLink;
    // Two wider than a link mark, in the focused size, the added margin and the floor alike: a
    // node radius of 4 gives 9 here and 7 there.
    const double ringRadius = isFocused(*anchor) ? 11.5 : std::max(anchor->radius + 5, 8.0);
    m_shapes.append(VaultMapSceneCircle{anchor->viewPoint, ringRadius,
        VaultMapPaint{ringColor, moving() ? 0.06 : 0.12}, VaultMapPaint{ringColor, moving() ? 0.36 : 0.72}, 1.4});
}

void OverlayPainter::pinnedCardLinks()
{
    const QSet<VaultMapDisplayNodeID> &pinned = m_input.pinnedCardNodeIDs;
    if (!m_input.showsPinnedCardLinks || pinned.size() < 2)
        return;
    QList<const VaultMapAuthoredLinkEdge *> pinnedLinks;
    // Ordered pairs, collected in full before any test, because a link's reverse may come later in
    // the model's list.
    QSet<QPair<VaultMapDisplayNodeID, VaultMapDisplayNodeID>> directions;
    for (const VaultMapAuthoredLinkEdge &link : m_input.model.authoredLinks) {
        if (pinned.contains(link.sourceID) && pinned.contains(link.targetID)) {
            pinnedLinks.append(&link);
            directions.insert({link.sourceID, link.targetID});
        }
    }
    QSet<VaultMapDisplayNodePair> reciprocalPairs;
    for (const VaultMapAuthoredLinkEdge *link : pinnedLinks) {
        // With A→B and B→A both present, each finds the other's direction and both normalize to
        // the same pair. A link from a card to itself is its own reverse and counts as reciprocal.
        if (directions.contains({link->targetID, link->sourceID}))
            reciprocalPairs.insert(VaultMapDisplayNodePair::normalized(link->sourceID, link->targetID));
    }
    QSet<VaultMapDisplayNodePair> drawn;
    for (const VaultMapAuthoredLinkEdge *link : pinnedLinks) {
        const VaultMapNodeRecord *source = record(link->sourceID);
        const VaultMapNodeRecord *target = record(link->targetID);
        const VaultMapDisplayNodePair pair = VaultMapDisplayNodePair::normalized(link->sourceID, link->targetID);
        if (reciprocalPairs.contains(pair)) {
            if (drawn.contains(pair))
                continue;
            // Recorded before the records are checked: the opposite link has the same two ends, so
            // it would be skipped as well.
            drawn.insert(pair);
            if (!source || !target)
                continue;
            line(*link, VaultMapColor::reciprocalLink);
            pinnedLinkRing(*source, VaultMapColor::reciprocalLink);
            pinnedLinkRing(*target, VaultMapColor::reciprocalLink);
        } else {
            if (!source || !target)
                continue;
            line(*link, VaultMapColor::outboundLink);
            // A one-way link rings only its target, while a reciprocal one rings both ends.
            // One-way links are not merged, so a repeated one adds another line and ring.
            pinnedLinkRing(*target, VaultMapColor::outboundLink);
        }
    }
}

void OverlayPainter::pinnedCardMarkers()
{
    for (const VaultMapDisplayNodeID &id : m_input.pinnedCardNodeIDs) {
        const VaultMapNodeRecord *node = record(id);
        if (!node)
            continue;
        // The widest circle of the three passes for any given node, so it surrounds the link rings
        // and marks instead of hiding their outlines. A node radius of 1 gives 9, a radius of 4
        // gives 11.
        const double radius = isFocused(*node) ? 13.5 : std::max(node->radius + 7, 9.0);
        m_shapes.append(VaultMapSceneCircle{node->viewPoint, radius,
            VaultMapPaint{VaultMapColor::pinnedCard, moving() ? 0.08 : 0.16},
            VaultMapPaint{VaultMapColor::pinnedCard, moving() ? 0.36 : 0.82}, 1.6});
    }
}

} // namespace

VaultMapDisplayNodePair VaultMapDisplayNodePair::normalized(
    const VaultMapDisplayNodeID &source, const VaultMapDisplayNodeID &target)
{
    // For ids described as "a" and "b", a link b→a is swapped to {a, b} and a→b is kept, so a set
    // lookup matches either direction.
    if (target.description() < source.description())
        return {target, source};
    return {source, target};
}

size_t qHash(const VaultMapDisplayNodePair &pair, size_t seed)
{
    // The hash depends on the order of the members, as equality does, so pairs used as set keys
    // must come from `normalized`.
    return qHashMulti(seed, pair.first, pair.second);
}

void appendVaultMapOverlays(const VaultMapCanvasInput &input, const QList<VaultMapNodeRecord> &records,
    const QHash<VaultMapDisplayNodeID, qsizetype> &recordIndex, QList<VaultMapSceneShape> &shapes)
{
    OverlayPainter painter(input, records, recordIndex, shapes);
    // The pass order matters: pinned-card markers come last and tint whatever link lines and marks
    // lie beneath them.
    painter.authoredLinks();
    painter.pinnedCardLinks();
    painter.pinnedCardMarkers();
}

} // namespace sarvinel
