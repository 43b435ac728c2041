#include "map/VaultMapCanvasScene.h"

#include "map/VaultMapCanvasOverlays.h"
#include "map/VaultMapNodeFrames.h"
#include "map/VaultMapNodeGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace sarvinel {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
// How far a tree edge's polyline may stray from its arc on screen.
constexpr double arcTolerancePixels = 0.1;
// Tree edges shorter than this on screen are not drawn.
constexpr double hiddenEdgeLength = 0.25;
// How many equal dots on one spot are drawn: the sixteenth darkens the
// edge of the stack by less than one step of a colour channel.
constexpr int stackedDotCopies = 16;

// How many segments an arc sweeping `sweep` radians is drawn with: one per
// 0.08 radians, within [8, 48].
int arcSegments(double sweep)
{
    return std::clamp(int(std::floor(std::abs(sweep) / 0.08)), 8, 48);
}

// The score of the sampled sweep: the sum of the samples' distances from
// the centre, each sample outside the unit disk costing 100 extra, so the
// sweep that leaves the disk loses.
double sweepScore(QPointF centre, double rho, double startAngle, double sweep)
{
    const int n = arcSegments(sweep);
    double score = 0;
    for (int i = 0; i <= n; ++i) {
        const double angle = startAngle + sweep * double(i) / double(n);
        const double modulus = std::hypot(centre.x() + rho * std::cos(angle), centre.y() + rho * std::sin(angle));
        score += modulus <= 1 ? modulus : modulus + 100;
    }
    return score;
}

bool insideDiskAt(QPointF centre, double rho, double angle)
{
    const double x = centre.x() + rho * std::cos(angle);
    const double y = centre.y() + rho * std::sin(angle);
    return x * x + y * y <= 1;
}

// Of the two sweeps from the start angle, the one that stays inside the
// disk. The circle meets the unit circle at right angles, so exactly one
// sweep stays inside, and the other's middle lies outside: its middles
// settle it, and only where rounding at the rim blurs that are both sweeps
// sampled and scored.
double insideSweep(QPointF centre, double rho, double startAngle, double delta)
{
    const double other = delta - twoPi;
    const bool first = insideDiskAt(centre, rho, startAngle + delta / 2);
    const bool second = insideDiskAt(centre, rho, startAngle + other / 2);
    if (first != second)
        return first ? delta : other;
    return sweepScore(centre, rho, startAngle, other) < sweepScore(centre, rho, startAngle, delta) ? other : delta;
}

// The records of each tree edge's ends, in edge order; an edge with an end
// the model lacks is left out. A built model lists one edge for every node
// with a parent, in node order, from that parent: then the parents' indexes
// serve without a look-up by id.
std::vector<std::pair<qsizetype, qsizetype>> edgeRecordIndexes(
    const VaultMapDisplayModel &model, const QHash<VaultMapDisplayNodeID, qsizetype> &recordIndex)
{
    std::vector<std::pair<qsizetype, qsizetype>> ends;
    ends.reserve(size_t(model.edges.size()));
    if (model.parentIndexes.size() == model.nodes.size()) {
        qsizetype edge = 0;
        for (qsizetype node = 0; node < model.nodes.size() && edge <= model.edges.size(); ++node) {
            const VaultMapDisplayNode &child = model.nodes.at(node);
            if (!child.parentID)
                continue;
            if (edge == model.edges.size() || model.edges.at(edge).targetID != child.id
                || model.edges.at(edge).sourceID != *child.parentID) {
                edge = -1;
                break;
            }
            ++edge;
            if (model.parentIndexes.at(node) >= 0)
                ends.emplace_back(model.parentIndexes.at(node), node);
        }
        if (edge == model.edges.size())
            return ends;
        ends.clear();
    }
    for (const VaultMapDisplayEdge &edge : model.edges) {
        const auto source = recordIndex.constFind(edge.sourceID);
        const auto target = recordIndex.constFind(edge.targetID);
        if (source != recordIndex.cend() && target != recordIndex.cend())
            ends.emplace_back(*source, *target);
    }
    return ends;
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

// A dot's spot to a thousandth of a pixel, its size and its paint.
struct StackedDot {
    qint64 x = 0;
    qint64 y = 0;
    qint64 radius = 0;
    int kind = 0;

    bool operator==(const StackedDot &) const = default;
};

// Dots gather on a grid of spots along the rim, where the plain combined
// hash of the four numbers falls into few buckets and made a frame's look-ups
// crawl: each number is mixed through all the bits.
size_t qHash(const StackedDot &dot, size_t seed = 0)
{
    const auto mix = [](quint64 value) {
        value ^= value >> 30;
        value *= 0xbf58476d1ce4e5b9ULL;
        value ^= value >> 27;
        value *= 0x94d049bb133111ebULL;
        return value ^ (value >> 31);
    };
    quint64 hash = mix(quint64(seed) + 0x9e3779b97f4a7c15ULL);
    for (const qint64 part : {dot.x, dot.y, dot.radius, qint64(dot.kind)})
        hash = mix(hash ^ quint64(part));
    return size_t(hash);
}

StackedDot stackedDot(const VaultMapNodeRecord &record)
{
    const VaultMapDisplayNode &node = *record.node;
    const int kind = node.id.isOrigin() ? 0 : (node.isHub ? 1 : 2);
    return {qint64(std::llround(record.viewPoint.x() * 1024)), qint64(std::llround(record.viewPoint.y() * 1024)),
        qint64(std::llround(record.radius * 64)), kind};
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

// Appends the view polyline of the geodesic between two disk points to
// `points`. With a positive tolerance an arc takes fewer segments where each
// strays less than that many pixels from it.
void appendEdgePath(QList<QPointF> &points, QPointF from, QPointF to, const QRectF &diskRect, double tolerancePixels)
{
    const double x1 = from.x(), y1 = from.y(), x2 = to.x(), y2 = to.y();
    const double d = x1 * y2 - y1 * x2;
    if (std::abs(d) <= 0.0001) {
        points.append(vaultMapViewPosition(from, diskRect));
        points.append(vaultMapViewPosition(to, diskRect));
        return;
    }
    const double k1 = (x1 * x1 + y1 * y1 + 1) / 2;
    const double k2 = (x2 * x2 + y2 * y2 + 1) / 2;
    const QPointF centre((k1 * y2 - y1 * k2) / d, (x1 * k2 - x2 * k1) / d);
    const double centreSquared = centre.x() * centre.x() + centre.y() * centre.y();
    if (!(centreSquared > 1)) {
        points.append(vaultMapViewPosition(from, diskRect));
        points.append(vaultMapViewPosition(to, diskRect));
        return;
    }
    const double rho = std::sqrt(centreSquared - 1);
    const double startAngle = std::atan2(y1 - centre.y(), x1 - centre.x());
    const double endAngle = std::atan2(y2 - centre.y(), x2 - centre.x());
    double delta = endAngle - startAngle;
    while (delta < 0)
        delta += twoPi;
    while (delta >= twoPi)
        delta -= twoPi;
    const double sweep = insideSweep(centre, rho, startAngle, delta);
    int n = arcSegments(sweep);
    const double radius = diskRect.width() / 2;
    if (tolerancePixels > 0) {
        // Fewer segments where each still strays less than the tolerance
        // from the arc on screen: ρ(1 − cos(φ/2)) for a segment of angle φ.
        const double rhoPixels = rho * radius;
        const double ratio = tolerancePixels / rhoPixels;
        if (ratio < 2) {
            const double widest = 2 * std::acos(1 - ratio);
            n = std::min(n, std::max(1, int(std::ceil(std::abs(sweep) / widest))));
        } else {
            n = 1;
        }
    }
    // The samples by turning the first one step by step: one sine and one
    // cosine for the whole arc instead of one each for every point.
    const QPointF viewCentre = vaultMapViewPosition(centre, diskRect);
    const double stepAngle = sweep / double(n);
    const double stepCos = std::cos(stepAngle), stepSin = std::sin(stepAngle);
    double u = rho * radius * std::cos(startAngle);
    double v = rho * radius * std::sin(startAngle);
    points.reserve(points.size() + n + 1);
    for (int i = 0; i <= n; ++i) {
        points.append(QPointF(viewCentre.x() + u, viewCentre.y() + v));
        const double turned = u * stepCos - v * stepSin;
        v = u * stepSin + v * stepCos;
        u = turned;
    }
}

// The point kept inside the drawn radius, as the transforms keep it, but
// with a square root in place of the exact (and much slower) hypot: the
// two differ in the last bit, far below a pixel.
QPointF drawnPoint(VaultMapComplex point)
{
    constexpr double limit = VaultMapHyperbolicTransform::drawnPointLimit;
    const double squared = point.squaredModulus();
    if (squared < limit * limit * (1 - 1e-9))
        return point.toPoint();
    const double modulus = std::sqrt(squared);
    if (modulus > limit)
        return (point * (limit * (1 - 4 * std::numeric_limits<double>::epsilon()) / std::max(modulus, 1e-7))).toPoint();
    return point.toPoint();
}

} // namespace

double VaultMapSceneLabel::left(double textWidth, double canvasWidth) const
{
    double result = anchorPoint.x();
    if (anchor == Anchor::top)
        result -= textWidth / 2;
    else if (anchor == Anchor::topTrailing)
        result -= textWidth;
    return std::max(0.0, std::min(result, canvasWidth - textWidth));
}

QPointF vaultMapViewPosition(QPointF diskPoint, const QRectF &diskRect)
{
    const double radius = diskRect.width() / 2;
    const QPointF centre = diskRect.center();
    return {centre.x() + radius * diskPoint.x(), centre.y() + radius * diskPoint.y()};
}

QList<QPointF> vaultMapEdgePath(QPointF from, QPointF to, const QRectF &diskRect)
{
    QList<QPointF> points;
    appendEdgePath(points, from, to, diskRect, 0);
    return points;
}

QList<VaultMapNodeRecord> vaultMapNodeRecords(const VaultMapCanvasInput &input)
{
    const qsizetype count = input.model.nodes.size();
    QList<VaultMapNodeRecord> records(count);
    const std::optional<VaultMapDisplayNodeID> focused = input.focusedNodeID;
    const QPointF centre = input.diskRect.center();
    const double diskRadius = input.diskRect.width() / 2;
    const auto place = [&](qsizetype i, VaultMapComplex point, double radius) {
        const QPointF diskPoint = drawnPoint(point);
        records[i] = {&input.model.nodes.at(i), diskPoint,
            QPointF(centre.x() + diskRadius * diskPoint.x(), centre.y() + diskRadius * diskPoint.y()), radius};
    };
    const VaultMapHyperbolicTransform &transform = input.transform;
    if (input.anchorNodeID.isOrigin() || !input.model.nodesByID.contains(input.anchorNodeID)) {
        // From base positions the transform's own local scale holds. Every
        // frame of a glide maps all nodes: one pass works out each point and
        // its scale from the same denominator.
        const VaultMapComplex p = transform.p;
        const VaultMapComplex theta = transform.theta;
        const double spread = std::max(1 - p.squaredModulus(), 1e-6);
        for (qsizetype i = 0; i < count; ++i) {
            const VaultMapDisplayNode &node = input.model.nodes.at(i);
            const VaultMapComplex w = theta * VaultMapComplex::fromPoint(node.basePosition);
            const VaultMapComplex denominator = VaultMapComplex{1, 0} + p.conjugate() * w;
            const double squared = denominator.squaredModulus();
            const VaultMapComplex numerator = (w + p) * denominator.conjugate();
            const double floored = std::max(squared, 1e-7);
            const double scale = std::clamp(spread / std::max(squared, 1e-12), 0.03, 40.0);
            place(i, {numerator.real / floored, numerator.imaginary / floored},
                vaultMapNodeRadiusAtScale(node, focused, scale));
        }
        return records;
    }
    // From an anchor deeper in the tree the magnification follows from
    // where the node is drawn.
    std::vector<VaultMapComplex> drawn;
    vaultMapAnchoredPoints(input.model, input.anchorNodeID, transform, drawn);
    for (qsizetype i = 0; i < count; ++i) {
        const VaultMapDisplayNode &node = input.model.nodes.at(i);
        const VaultMapComplex point = drawn[size_t(i)];
        place(i, point, vaultMapNodeRadiusAtScale(node, focused, vaultMapDrawnScale(point, node.basePosition)));
    }
    return records;
}

VaultMapCanvasScene buildVaultMapCanvasScene(const VaultMapCanvasInput &input)
{
    VaultMapCanvasScene scene;
    // The disk, an edge per node at most, a dot per node and a few more.
    scene.shapes.reserve(2 * input.model.nodes.size() + 16);
    const QRectF &disk = input.diskRect;
    scene.shapes.append(VaultMapSceneCircle{disk.center(), disk.width() / 2,
        VaultMapPaint{VaultMapColor::diskBackground, 1}, VaultMapPaint{VaultMapColor::separator, 0.85}, 1});

    const QList<VaultMapNodeRecord> records = vaultMapNodeRecords(input);
    // Records by id, for the overlays: records are in model order, so a
    // built model's index serves; a model put together by hand gets one.
    const QHash<VaultMapDisplayNodeID, qsizetype> ownIndex = input.model.indexesByID.size() == records.size()
        ? QHash<VaultMapDisplayNodeID, qsizetype>()
        : vaultMapNodeIndexes(input.model.nodes);
    const QHash<VaultMapDisplayNodeID, qsizetype> &recordIndex =
        ownIndex.isEmpty() ? input.model.indexesByID : ownIndex;

    const VaultMapPaint edgePaint{VaultMapColor::secondaryLabel, input.isMoving ? 0.28 : 0.5};
    const double edgeWidth = input.isMoving ? 0.7 : 0.92;
    const std::vector<std::pair<qsizetype, qsizetype>> edgeEnds = edgeRecordIndexes(input.model, recordIndex);
    for (const auto &[source, target] : edgeEnds) {
        const VaultMapNodeRecord &from = records.at(source);
        const VaultMapNodeRecord &to = records.at(target);
        // Ends a fraction of a pixel apart, as thousands are where the rim
        // gathers whole subtrees: the line vanishes under the dot drawn
        // over its ends.
        const QPointF chord = to.viewPoint - from.viewPoint;
        if (chord.x() * chord.x() + chord.y() * chord.y() < hiddenEdgeLength * hiddenEdgeLength)
            continue;
        VaultMapScenePath path{{}, edgePaint, edgeWidth};
        appendEdgePath(path.points, from.diskPoint, to.diskPoint, disk, arcTolerancePixels);
        scene.shapes.append(std::move(path));
    }

    appendVaultMapOverlays(input, records, recordIndex, scene.shapes);

    // Larger dots, the focused one among them, are painted last; equal
    // radii keep model order. Sorted as plain pairs, which need no trip to
    // the records for each comparison.
    std::vector<std::pair<double, qsizetype>> byRadius;
    byRadius.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i)
        byRadius.emplace_back(records.at(i).radius, i);
    std::stable_sort(byRadius.begin(), byRadius.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<const VaultMapNodeRecord *> sorted;
    sorted.reserve(byRadius.size());
    for (const auto &[radius, i] : byRadius)
        sorted.push_back(&records.at(i));
    // Far subtrees gather on a few spots of the rim, thousands of equal dots
    // on one spot: past a few copies a further one changes no pixel.
    QHash<StackedDot, int> copies;
    copies.reserve(records.size());
    for (const VaultMapNodeRecord *record : sorted) {
        int &drawn = copies[stackedDot(*record)];
        if (drawn >= stackedDotCopies)
            continue;
        ++drawn;
        scene.shapes.append(nodeCircle(*record));
        if (record->node->id == input.focusedNodeID)
            scene.shapes.append(VaultMapSceneCircle{record->viewPoint, record->radius, std::nullopt,
                VaultMapPaint{VaultMapColor::focusRing, 1}, 2.6});
    }

    if (input.isMoving)
        return scene;
    // The few labelled nodes marked by index: hashing every node's id (a
    // file path) to ask took longer than the rest of the frame.
    std::vector<char> labelled(size_t(records.size()), 0);
    for (const VaultMapDisplayNodeID &id : labelledNodes(input)) {
        const auto found = recordIndex.constFind(id);
        if (found != recordIndex.cend())
            labelled[size_t(*found)] = 1;
    }
    for (const auto &[radius, i] : byRadius) {
        if (labelled[size_t(i)])
            scene.labels.append(nodeLabel(input, records.at(i)));
    }
    return scene;
}

} // namespace sarvinel
