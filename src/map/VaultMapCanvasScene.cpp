#include "map/VaultMapCanvasScene.h"

#include "map/VaultMapCanvasOverlays.h"
#include "map/VaultMapNodeFrames.h"
#include "map/VaultMapNodeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sarvinel {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

struct ArcCandidate {
    QList<QPointF> points;
    double score = 0;
};

// n + 1 points of the circle around `centre` from `startAngle` over `sweep`;
// a point outside the unit disk costs 100 extra, so the sweep that leaves
// the disk loses.
ArcCandidate sampledArc(QPointF centre, double rho, double startAngle, double sweep)
{
    const int n = std::clamp(int(std::floor(std::abs(sweep) / 0.08)), 8, 48);
    ArcCandidate arc;
    arc.points.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double angle = startAngle + sweep * double(i) / double(n);
        const QPointF q(centre.x() + rho * std::cos(angle), centre.y() + rho * std::sin(angle));
        const double modulus = std::hypot(q.x(), q.y());
        arc.score += modulus <= 1 ? modulus : modulus + 100;
        arc.points.append(q);
    }
    return arc;
}

QSet<VaultMapDisplayNodeID> labelledNodes(const VaultMapCanvasInput &input)
{
    const auto focused = input.model.nodesByID.constFind(input.focusedNodeID);
    if (focused == input.model.nodesByID.cend())
        return {VaultMapDisplayNodeID::origin()};
    QSet<VaultMapDisplayNodeID> labelled{focused->id};
    if (focused->parentID)
        labelled.insert(*focused->parentID);
    for (const VaultMapDisplayNodeID &child : focused->childIDs)
        labelled.insert(child);
    return labelled;
}

VaultMapSceneLabel nodeLabel(const VaultMapCanvasInput &input, const VaultMapNodeRecord &record)
{
    const VaultMapDisplayNode &node = *record.node;
    const bool focused = node.id == input.focusedNodeID;
    VaultMapSceneLabel label;
    if (node.id.isOrigin()) {
        label.text = input.vaultName;
        label.fontSize = focused ? 13 : 11;
    } else {
        label.text = node.displayID + QStringLiteral("  ") + node.title;
        label.fontSize = focused ? 14 : 10;
    }
    label.semibold = focused;
    const double vx = record.viewPoint.x();
    const double vy = record.viewPoint.y();
    if (focused) {
        label.anchor = VaultMapSceneLabel::Anchor::top;
        label.anchorPoint = QPointF(vx, vy + record.radius + 5);
        return label;
    }
    const double cx = input.diskRect.center().x();
    const double y = vy + record.radius + 3;
    if (std::abs(vx - cx) <= 18) {
        label.anchor = VaultMapSceneLabel::Anchor::top;
        label.anchorPoint = QPointF(vx, y);
    } else if (vx - cx >= 0) {
        label.anchor = VaultMapSceneLabel::Anchor::topLeading;
        label.anchorPoint = QPointF(vx + 5, y);
    } else {
        label.anchor = VaultMapSceneLabel::Anchor::topTrailing;
        label.anchorPoint = QPointF(vx - 5, y);
    }
    return label;
}

VaultMapSceneCircle nodeCircle(const VaultMapNodeRecord &record)
{
    const VaultMapDisplayNode &node = *record.node;
    VaultMapSceneCircle circle{record.viewPoint, record.radius, {}, {}, 1};
    if (node.id.isOrigin()) {
        circle.fill = VaultMapPaint{VaultMapColor::originFill, 1};
        circle.stroke = VaultMapPaint{VaultMapColor::originOutline, 1};
    } else if (node.isHub) {
        circle.fill = VaultMapPaint{VaultMapColor::hubFill, 1};
        circle.stroke = VaultMapPaint{VaultMapColor::hubStroke, 1};
    } else {
        circle.fill = VaultMapPaint{VaultMapColor::white, 1};
        circle.stroke = VaultMapPaint{VaultMapColor::secondaryLabel, 0.95};
    }
    return circle;
}

} // namespace

QPointF vaultMapViewPosition(QPointF diskPoint, const QRectF &diskRect)
{
    const double radius = diskRect.width() / 2;
    const QPointF centre = diskRect.center();
    return {centre.x() + radius * diskPoint.x(), centre.y() + radius * diskPoint.y()};
}

QList<QPointF> vaultMapEdgePath(QPointF from, QPointF to, const QRectF &diskRect)
{
    const QList<QPointF> straight{vaultMapViewPosition(from, diskRect), vaultMapViewPosition(to, diskRect)};
    const double x1 = from.x(), y1 = from.y(), x2 = to.x(), y2 = to.y();
    const double d = x1 * y2 - y1 * x2;
    if (std::abs(d) <= 0.0001)
        return straight;
    const double k1 = (x1 * x1 + y1 * y1 + 1) / 2;
    const double k2 = (x2 * x2 + y2 * y2 + 1) / 2;
    const QPointF centre((k1 * y2 - y1 * k2) / d, (x1 * k2 - x2 * k1) / d);
    const double centreSquared = centre.x() * centre.x() + centre.y() * centre.y();
    if (centreSquared <= 1)
        return straight;
    const double rho = std::sqrt(centreSquared - 1);
    const double startAngle = std::atan2(y1 - centre.y(), x1 - centre.x());
    const double endAngle = std::atan2(y2 - centre.y(), x2 - centre.x());
    double delta = endAngle - startAngle;
    while (delta < 0)
        delta += twoPi;
    while (delta >= twoPi)
        delta -= twoPi;
    ArcCandidate arc = sampledArc(centre, rho, startAngle, delta);
    ArcCandidate other = sampledArc(centre, rho, startAngle, delta - twoPi);
    if (other.score < arc.score)
        arc = std::move(other);
    for (QPointF &point : arc.points)
        point = vaultMapViewPosition(point, diskRect);
    return arc.points;
}

QList<VaultMapNodeRecord> vaultMapNodeRecords(const VaultMapCanvasInput &input)
{
    QList<VaultMapNodeRecord> records;
    records.reserve(input.model.nodes.size());
    const std::optional<VaultMapDisplayNodeID> focused = input.focusedNodeID;
    std::vector<VaultMapComplex> drawn;
    vaultMapAnchoredPoints(input.model, input.anchorNodeID, input.transform, drawn);
    // From base positions the transform's own local scale holds; from an
    // anchor deeper in the tree the magnification follows from where the
    // node is drawn.
    const bool fromBase = input.anchorNodeID.isOrigin() || !input.model.nodesByID.contains(input.anchorNodeID);
    for (qsizetype i = 0; i < input.model.nodes.size(); ++i) {
        const VaultMapDisplayNode &node = input.model.nodes.at(i);
        const VaultMapComplex point = drawn[size_t(i)];
        const QPointF diskPoint = point.clampedToModulus(VaultMapHyperbolicTransform::drawnPointLimit).toPoint();
        const double radius = fromBase
            ? vaultMapNodeRadius(node, focused, input.transform)
            : vaultMapNodeRadiusAtScale(node, focused, vaultMapDrawnScale(point, node.basePosition));
        records.append({&node, diskPoint, vaultMapViewPosition(diskPoint, input.diskRect), radius});
    }
    return records;
}

VaultMapCanvasScene buildVaultMapCanvasScene(const VaultMapCanvasInput &input)
{
    VaultMapCanvasScene scene;
    const QRectF &disk = input.diskRect;
    scene.shapes.append(VaultMapSceneCircle{disk.center(), disk.width() / 2,
        VaultMapPaint{VaultMapColor::diskBackground, 1}, VaultMapPaint{VaultMapColor::separator, 0.85}, 1});

    const QList<VaultMapNodeRecord> records = vaultMapNodeRecords(input);
    QHash<VaultMapDisplayNodeID, qsizetype> recordIndex;
    recordIndex.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        recordIndex.insert(records.at(i).node->id, i);

    const VaultMapPaint edgePaint{VaultMapColor::secondaryLabel, input.isMoving ? 0.28 : 0.5};
    const double edgeWidth = input.isMoving ? 0.7 : 0.92;
    for (const VaultMapDisplayEdge &edge : input.model.edges) {
        const auto source = recordIndex.constFind(edge.sourceID);
        const auto target = recordIndex.constFind(edge.targetID);
        if (source == recordIndex.cend() || target == recordIndex.cend())
            continue;
        scene.shapes.append(VaultMapScenePath{
            vaultMapEdgePath(records.at(*source).diskPoint, records.at(*target).diskPoint, disk), edgePaint,
            edgeWidth});
    }

    appendVaultMapOverlays(input, records, recordIndex, scene.shapes);

    // Larger dots, the focused one among them, are painted last; equal
    // radii keep model order.
    QList<const VaultMapNodeRecord *> sorted;
    sorted.reserve(records.size());
    for (const VaultMapNodeRecord &record : records)
        sorted.append(&record);
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const VaultMapNodeRecord *a, const VaultMapNodeRecord *b) { return a->radius < b->radius; });
    for (const VaultMapNodeRecord *record : sorted) {
        scene.shapes.append(nodeCircle(*record));
        if (record->node->id == input.focusedNodeID)
            scene.shapes.append(VaultMapSceneCircle{record->viewPoint, record->radius, std::nullopt,
                VaultMapPaint{VaultMapColor::focusRing, 1}, 2.6});
    }

    if (input.isMoving)
        return scene;
    const QSet<VaultMapDisplayNodeID> labelled = labelledNodes(input);
    for (const VaultMapNodeRecord *record : sorted) {
        if (labelled.contains(record->node->id))
            scene.labels.append(nodeLabel(input, *record));
    }
    return scene;
}

} // namespace sarvinel
