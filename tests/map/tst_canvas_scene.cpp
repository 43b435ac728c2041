/*
 * Checks the canvas scene as plain data: edge paths, node dots and their drawing order, label
 * placement, and the thinning of edges and stacked dots. Tests either build a tiny model by hand
 * with node() and modelOf(), where positions are known exactly, or take the box from
 * MapTestVault.h. inputFor() wraps the model in an input, buildVaultMapCanvasScene() turns it into
 * shapes and labels, and the tests pick those out by type, colour or text. Most positions are
 * checked on a disk 200 wide, where 0.01 in disk units is one pixel; diskPoint() maps view points
 * back for that disk alone.
 */
#include "map/MapSceneInspection.h"
#include "map/MapTestVault.h"
#include "map/VaultMapCanvasScene.h"

#include <QtTest>

#include <cmath>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// A 200 x 200 disk whose centre is at (150, 100) in the view.
const QRectF disk(50, 0, 200, 200);

// One name serves as ID, card ID and display ID, so a test can find the node by any of them. Child
// lists are left to modelOf(), and a hub flag must be set before the node is passed there.
VaultMapDisplayNode node(const QString &name, QPointF position, const VaultMapDisplayNodeID &parent)
{
    VaultMapDisplayNode node;
    node.id = VaultMapDisplayNodeID::placed(name);
    node.cardID = name;
    node.displayID = name;
    node.title = QStringLiteral("Title ") + name;
    node.basePosition = position;
    node.parentID = parent;
    return node;
}

// The origin with cards hung under it as given, children listed on their
// parents and tree edges from parent to child.
VaultMapDisplayModel modelOf(const QList<VaultMapDisplayNode> &cards)
{
    VaultMapDisplayModel model;
    // The origin gets no parent, so the last loop adds no edge leading to it; each card with a
    // parent adds one edge.
    VaultMapDisplayNode origin;
    origin.displayID = QStringLiteral("0");
    origin.title = QStringLiteral("Folgezettel origin");
    model.nodes.append(origin);
    model.nodes.append(cards);
    // Child lists are completed before the nodes go into nodesByID, so the list and the lookup
    // agree on them. With the loops swapped, the lookup could hold nodes without children. The
    // inner loop reads the caller's list, not the one being changed.
    for (VaultMapDisplayNode &parent : model.nodes) {
        for (const VaultMapDisplayNode &child : cards) {
            if (child.parentID == parent.id)
                parent.childIDs.append(child.id);
        }
    }
    // Reading through as_const keeps the loop from detaching the list.
    for (const VaultMapDisplayNode &card : std::as_const(model.nodes)) {
        model.nodesByID.insert(card.id, card);
        if (card.parentID)
            model.edges.append({*card.parentID, card.id});
    }
    return model;
}

// The transform is left at its default, so dots appear at their base positions. The focused ID
// need not be in the model; some tests rely on that.
VaultMapCanvasInput inputFor(const VaultMapDisplayModel &model, const VaultMapDisplayNodeID &focused)
{
    VaultMapCanvasInput input;
    input.model = model;
    input.diskRect = disk;
    input.vaultName = QStringLiteral("Box");
    input.focusedNodeID = focused;
    return input;
}

// Applied to a difference of two points, this is their distance, which is how most checks use it.
double modulus(QPointF point)
{
    return std::hypot(point.x(), point.y());
}

// Inverse of the mapping onto the disk above, with its centre and radius written in: (200, 100)
// gives (0.5, 0). Changing the disk means changing these numbers too.
QPointF diskPoint(QPointF view)
{
    return {(view.x() - 150) / 100, (view.y() - 100) / 100};
}

const VaultMapDisplayNodeID origin = VaultMapDisplayNodeID::origin();
const VaultMapDisplayNodeID a = VaultMapDisplayNodeID::placed(QStringLiteral("a"));

} // namespace

// A slot named with _data supplies the rows for the slot of the same name without it, which runs
// once per row.
class CanvasSceneTest : public QObject {
    Q_OBJECT

private slots:
    void straightEdges_data();
    void straightEdges();
    void arcsStayInsideTheDisk_data();
    void arcsStayInsideTheDisk();
    void emptyModelDrawsTheDiskAlone();
    void nodesAndTheFocusRing();
    void treeEdgesWhileMoving();
    void labelPlacement_data();
    void labelPlacement();
    void labelsStayOnTheCanvas_data();
    void labelsStayOnTheCanvas();
    void labelledNeighbourhood();
    void treeEdgesKeepToTheirArcs();
    void stackedDotsAndHiddenEdges();
};

// Two points in line with the centre are joined by a straight line rather than an arc. In the
// second row, -0.5 · 0.3 - (-0.25) · 0.6 = 0 shows that both lie on one diameter. The first and
// last rows are the degenerate cases, where one point is the centre itself or both coincide.
void CanvasSceneTest::straightEdges_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("from the centre") << QPointF(0, 0) << QPointF(0.4, 0.3);
    QTest::newRow("one diameter") << QPointF(-0.5, -0.25) << QPointF(0.6, 0.3);
    QTest::newRow("same point") << QPointF(0.3, 0.2) << QPointF(0.3, 0.2);
}

// A straight edge has exactly two points, even when they are the same.
void CanvasSceneTest::straightEdges()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    const QList<QPointF> path = vaultMapEdgePath(from, to, disk);
    QCOMPARE(path, (QList<QPointF>{vaultMapViewPosition(from, disk), vaultMapViewPosition(to, disk)}));
}

void CanvasSceneTest::arcsStayInsideTheDisk_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    // Segments are |sweep| / 0.08, at least 8; an arc inside the disk
    // sweeps less than π, so the cap of 48 binds only the losing sweep.
    QTest::addColumn<int>("segments");
    // The circle through both points that meets the rim at right angles has its centre at (1.26,
    // 0) and a radius of about 0.77. The sweep is about 0.26, and 0.26 / 0.08 is about 3.3, so the
    // minimum of 8 applies.
    QTest::newRow("short arc, fewest segments") << QPointF(0.5, 0.1) << QPointF(0.5, -0.1) << 8;
    // Here the circle is small, with a radius of about 0.15, and the sweep is about 1.47: 1.47 /
    // 0.08 is about 18.3, which gives 18 segments.
    QTest::newRow("sweep crossing the angle seam") << QPointF(-0.9, 0.1) << QPointF(-0.9, -0.1) << 18;
    QTest::newRow("both near the rim") << QPointF(0.997, 0.05) << QPointF(-0.99, 0.08) << 8;
    QTest::newRow("a quarter apart") << QPointF(0.9, 0.3) << QPointF(-0.2, 0.9) << 19;
}

void CanvasSceneTest::arcsStayInsideTheDisk()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(int, segments);
    const QList<QPointF> path = vaultMapEdgePath(from, to, disk);
    // A path has one point more than it has segments, since both ends are included.
    QCOMPARE(path.size(), segments + 1);
    QVERIFY(modulus(diskPoint(path.first()) - from) < 1e-9);
    QVERIFY(modulus(diskPoint(path.last()) - to) < 1e-9);
    // The other sweep of the same circle leaves the disk; the drawn one
    // stays inside and bends towards the centre.
    for (const QPointF &point : path)
        QVERIFY(modulus(diskPoint(point)) <= 1 + 1e-9);
    const QPointF middle = diskPoint(path.at(path.size() / 2));
    // The arc's middle must lie nearer the centre than the middle of the straight chord. In the
    // first row the chord's middle is 0.5 from the centre and the arc's about 0.493.
    QVERIFY(modulus(middle) < modulus((from + to) / 2));
}

void CanvasSceneTest::emptyModelDrawsTheDiskAlone()
{
    const VaultMapCanvasScene scene = buildVaultMapCanvasScene(inputFor(VaultMapDisplayModel::empty(), origin));
    QCOMPARE(scene.shapes.size(), 1);
    // Centre and radius follow from the disk rectangle: 50 + 200 / 2 = 150, 0 + 200 / 2 = 100, and
    // half the width is 100. The focus names an origin the empty model does not hold, and nothing
    // is drawn for it.
    QCOMPARE(std::get<VaultMapSceneCircle>(scene.shapes.first()),
        (VaultMapSceneCircle{QPointF(150, 100), 100, VaultMapPaint{VaultMapColor::diskBackground, 1},
            VaultMapPaint{VaultMapColor::separator, 0.85}, 1}));
    QVERIFY(scene.labels.isEmpty());
}

void CanvasSceneTest::nodesAndTheFocusRing()
{
    // Two leaves of equal size, then a hub, then the focused card far out at
    // the rim.
    VaultMapDisplayNode hubNode = node(QStringLiteral("h"), QPointF(-0.2, 0), origin);
    hubNode.isHub = true;
    const VaultMapDisplayModel model = modelOf({node(QStringLiteral("a"), QPointF(0.3, 0.3), origin),
        node(QStringLiteral("b"), QPointF(0.3, -0.3), origin), hubNode,
        node(QStringLiteral("far"), QPointF(0.9999, 0), origin)});
    const VaultMapCanvasScene scene =
        buildVaultMapCanvasScene(inputFor(model, VaultMapDisplayNodeID::placed(QStringLiteral("far"))));

    QStringList drawOrder;
    for (const VaultMapSceneShape &shape : scene.shapes) {
        const auto *circle = std::get_if<VaultMapSceneCircle>(&shape);
        // Circles without a fill are passed over, so an outline drawn on its own does not count as
        // a second dot.
        if (!circle || !circle->fill || circle->fill->color == VaultMapColor::diskBackground)
            continue;
        const QPointF at = diskPoint(circle->center);
        for (const VaultMapDisplayNode &n : model.nodes) {
            // The tolerance must cover the focused card, which is drawn at 0.998 instead of
            // 0.9999, a shift of 0.0019. It must also stay well below the distance between any two
            // nodes here.
            if (modulus(n.basePosition - at) < 0.003)
                drawOrder.append(n.displayID);
        }
    }
    // Smallest first, equal radii in model order, the focused card last.
    QCOMPARE(drawOrder, (QStringList{"a", "b", "h", "0", "far"}));

    // The focused card is held inside radius 0.998, keeps its full size and
    // wears the focus ring.
    const QList<VaultMapSceneCircle> ring = sceneCircles(scene, VaultMapColor::focusRing);
    QCOMPARE(ring.size(), 1);
    QCOMPARE(ring.first().radius, 6.5);
    QCOMPARE(ring.first().lineWidth, 2.6);
    // The centre lies at 0.998 · 100 = 99.8 pixels from the disk's centre, not at 99.99.
    QVERIFY(std::abs(ring.first().center.x() - (150 + 99.8)) < 1e-9);
    QCOMPARE(sceneCircles(scene, VaultMapColor::hubStroke).size(), 1);
    QCOMPARE(sceneCircles(scene, VaultMapColor::originOutline).size(), 1);
}

void CanvasSceneTest::treeEdgesWhileMoving()
{
    VaultMapCanvasInput input = inputFor(buildVaultMapDisplayModel(mapTestCards()), origin);
    QList<VaultMapScenePath> edges = scenePaths(buildVaultMapCanvasScene(input), VaultMapColor::secondaryLabel);
    // Each of the eight cards has one edge to its parent; 1, 2 and 3 hang from the origin.
    QCOMPARE(edges.size(), 8);
    QCOMPARE(edges.first().stroke.opacity, 0.5);
    QCOMPARE(edges.first().lineWidth, 0.92);

    // The same input is used again, so the change in style and the missing labels come from this
    // flag alone.
    input.isMoving = true;
    const VaultMapCanvasScene moving = buildVaultMapCanvasScene(input);
    edges = scenePaths(moving, VaultMapColor::secondaryLabel);
    QCOMPARE(edges.first().stroke.opacity, 0.28);
    QCOMPARE(edges.first().lineWidth, 0.7);
    QVERIFY(moving.labels.isEmpty());
}

void CanvasSceneTest::labelPlacement_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QPointF>("anchorPoint");
    QTest::addColumn<double>("fontSize");
    // Unfocused card radius at these points: 1.5 · sqrt(1) = 1.5.
    QTest::newRow("left of centre") << QPointF(-0.5, 0) << false << int(VaultMapSceneLabel::Anchor::topTrailing)
                                    << QPointF(100 - 5, 100 + 1.5 + 3) << 10.0;
    // The dot is at 150 + 0.5 · 100 = 200. The label starts 5 to its right, and its top is 3 below
    // the dot's lower edge.
    QTest::newRow("right of centre") << QPointF(0.5, 0) << false << int(VaultMapSceneLabel::Anchor::topLeading)
                                     << QPointF(200 + 5, 100 + 1.5 + 3) << 10.0;
    // 0.18 · 100 = 18 is exactly on the limit, which still counts as near the centre line: the
    // label is centred under the dot, without the sideways shift of 5.
    QTest::newRow("within 18 of the centre line") << QPointF(0.18, 0.5) << false
                                                  << int(VaultMapSceneLabel::Anchor::top)
                                                  << QPointF(168, 150 + 1.5 + 3) << 10.0;
    // This is the position of the first row, so the focus alone makes the label centred, larger
    // and further down: 6.5 for the bigger dot and a gap of 5.
    QTest::newRow("focused hangs below") << QPointF(-0.5, 0) << true << int(VaultMapSceneLabel::Anchor::top)
                                         << QPointF(100, 100 + 6.5 + 5) << 14.0;
}

void CanvasSceneTest::labelPlacement()
{
    QFETCH(QPointF, position);
    QFETCH(bool, focused);
    QFETCH(int, anchor);
    QFETCH(QPointF, anchorPoint);
    QFETCH(double, fontSize);
    const VaultMapDisplayModel model = modelOf({node(QStringLiteral("a"), position, origin)});
    // Card a is labelled in both cases, either as the focus or as a child of the focused origin.
    const VaultMapCanvasScene scene = buildVaultMapCanvasScene(inputFor(model, focused ? a : origin));
    // A card's label is its display ID, two spaces and its title, and must match in full.
    const auto label = std::find_if(scene.labels.cbegin(), scene.labels.cend(),
        [](const VaultMapSceneLabel &l) { return l.text == QStringLiteral("a  Title a"); });
    // A failed QVERIFY returns from the test, so the end iterator is not dereferenced below.
    QVERIFY(label != scene.labels.cend());
    QCOMPARE(int(label->anchor), anchor);
    QVERIFY(modulus(label->anchorPoint - anchorPoint) < 1e-9);
    QCOMPARE(label->fontSize, fontSize);
    QCOMPARE(label->semibold, focused);
}

void CanvasSceneTest::labelsStayOnTheCanvas_data()
{
    using Anchor = VaultMapSceneLabel::Anchor;
    QTest::addColumn<Anchor>("anchor");
    QTest::addColumn<double>("anchorX");
    QTest::addColumn<double>("textWidth");
    QTest::addColumn<double>("left");
    // A canvas 400 wide throughout.
    QTest::newRow("starts right, room enough") << Anchor::topLeading << 100.0 << 120.0 << 100.0;
    QTest::newRow("ends left, room enough") << Anchor::topTrailing << 300.0 << 120.0 << 180.0;
    QTest::newRow("centred, room enough") << Anchor::top << 200.0 << 120.0 << 140.0;
    // The text would start at 50 - 120 = -70 and is moved to the left side.
    QTest::newRow("ends left past the left side") << Anchor::topTrailing << 50.0 << 120.0 << 0.0;
    // The text would end at 350 + 120 = 470, so it is moved back to start at 400 - 120 = 280.
    QTest::newRow("starts right past the right side") << Anchor::topLeading << 350.0 << 120.0 << 280.0;
    // Centred text starts half its width before the anchor: 20 - 60 = -40, which becomes 0.
    QTest::newRow("centred near the left side") << Anchor::top << 20.0 << 120.0 << 0.0;
    QTest::newRow("exactly at the right side") << Anchor::topLeading << 280.0 << 120.0 << 280.0;
    // Keeping the right end on the canvas would need a start of 400 - 500 = -100. The left side
    // wins, so the beginning of the text stays readable.
    QTest::newRow("wider than the canvas") << Anchor::topLeading << 100.0 << 500.0 << 0.0;
}

void CanvasSceneTest::labelsStayOnTheCanvas()
{
    QFETCH(VaultMapSceneLabel::Anchor, anchor);
    QFETCH(double, anchorX);
    QFETCH(double, textWidth);
    QFETCH(double, left);
    VaultMapSceneLabel label;
    label.anchor = anchor;
    label.anchorPoint = QPointF(anchorX, 50);
    QCOMPARE(label.left(textWidth, 400), left);
}

void CanvasSceneTest::labelledNeighbourhood()
{
    const VaultMapDisplayModel model = buildVaultMapDisplayModel(mapTestCards());
    // Writes each label as text, font size and a "b" when semibold, then sorts, so the checks do
    // not depend on the order of labels in the scene.
    const auto labelTexts = [&](const VaultMapDisplayNodeID &focused) {
        QStringList texts;
        for (const VaultMapSceneLabel &label : buildVaultMapCanvasScene(inputFor(model, focused)).labels)
            texts.append(QStringLiteral("%1 %2%3").arg(label.text).arg(label.fontSize).arg(label.semibold ? "b" : ""));
        texts.sort();
        return texts;
    };
    // The focus, its parent and its children; the origin speaks with the
    // vault's name.
    QCOMPARE(labelTexts(mapNode(QStringLiteral("1a"))),
        (QStringList{"1  Index of topics 10", "1a  Notes on structure 14b", "1a1  Trees 10", "1a2  Graphs 10"}));
    // The parent of 2 is the origin, which appears under the vault's name at size 11; when focused
    // itself, as in the next check, it has size 13 and is semibold.
    QCOMPARE(labelTexts(mapNode(QStringLiteral("2"))),
        (QStringList{"2  Reading 14b", "2a  Slow reading 10", "Box 11"}));
    QCOMPARE(labelTexts(origin), (QStringList{"1  Index of topics 10", "2  Reading 10", "3  Writing 10", "Box 13b"}));
    // A focus the model does not hold leaves the origin alone labelled.
    QCOMPARE(labelTexts(mapNode(QStringLiteral("9"))), (QStringList{"Box 11"}));
}

// The distance from a point to the nearest segment of a polyline.
double distanceToPolyline(QPointF point, const QList<QPointF> &polyline)
{
    // A polyline of fewer than two points has no segment and leaves the distance infinite, which
    // fails the caller's check.
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        const QPointF a = polyline.at(i - 1);
        const QPointF ab = polyline.at(i) - a;
        const double length = QPointF::dotProduct(ab, ab);
        // Projects the point onto the segment and clamps to its ends; a segment of no length uses
        // its start and avoids dividing by zero. For the segment (0, 0) to (10, 0) and the point
        // (13, 4), 130 / 100 = 1.3 is clamped to 1, and the distance is 5.
        const double t = length > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / length, 0.0, 1.0) : 0;
        nearest = std::min(nearest, modulus(point - (a + t * ab)));
    }
    return nearest;
}

void CanvasSceneTest::treeEdgesKeepToTheirArcs()
{
    // A large disk, the box seen from 1a: long arcs and short ones.
    VaultMapCanvasInput input = inputFor(buildVaultMapDisplayModel(mapTestCards()), mapNode(QStringLiteral("1a")));
    input.diskRect = QRectF(36, 36, 828, 828);
    // 1a is in the model, so a transform exists to dereference. It must be set before the records
    // and the scene are computed, or the two would not describe the same view.
    input.transform = *VaultMapHyperbolicTransform::centering(mapNode(QStringLiteral("1a")), input.model.nodesByID);
    const QList<VaultMapNodeRecord> records = vaultMapNodeRecords(input);
    const QList<VaultMapScenePath> edges =
        scenePaths(buildVaultMapCanvasScene(input), VaultMapColor::secondaryLabel);
    // This must hold before the loop, which pairs drawn paths with model edges by index and so
    // also relies on edges being drawn in model order.
    QCOMPARE(edges.size(), input.model.edges.size());
    for (qsizetype i = 0; i < edges.size(); ++i) {
        const VaultMapDisplayEdge &edge = input.model.edges.at(i);
        const auto recordOf = [&](const VaultMapDisplayNodeID &id) {
            // Both ends of an edge need a record here; the search result is used without a test
            // for the end.
            return *std::find_if(records.cbegin(), records.cend(),
                [&](const VaultMapNodeRecord &record) { return record.node->id == id; });
        };
        // The full arc is computed afresh from the disk points and serves as the measure for the
        // drawn path, which may leave points out.
        const QList<QPointF> full =
            vaultMapEdgePath(recordOf(edge.sourceID).diskPoint, recordOf(edge.targetID).diskPoint, input.diskRect);
        const QList<QPointF> &drawn = edges.at(i).points;
        // Never more points than the full arc, the same ends, and every
        // point of the full arc within a tenth of a pixel of the drawn line.
        QVERIFY(drawn.size() <= full.size());
        QVERIFY(modulus(drawn.first() - full.first()) < 1e-6);
        QVERIFY(modulus(drawn.last() - full.last()) < 1e-6);
        for (const QPointF &point : full)
            QVERIFY2(distanceToPolyline(point, drawn) <= 0.1 + 1e-6, qPrintable(edge.id()));
    }
}

void CanvasSceneTest::stackedDotsAndHiddenEdges()
{
    // Forty equal leaves on one spot, one a hundredth of a pixel beside
    // them, and two children of the first, a twentieth and a third of a
    // pixel away from it (the disk is 200 pixels wide).
    QList<VaultMapDisplayNode> cards;
    for (int i = 0; i < 40; ++i)
        cards.append(node(QStringLiteral("n%1").arg(i), QPointF(0.5, 0), origin));
    // Its position differs from the stack's, so its dot is drawn in addition to those kept from
    // the stack.
    cards.append(node(QStringLiteral("beside"), QPointF(0.5, 0.0001), origin));
    const VaultMapDisplayNodeID first = VaultMapDisplayNodeID::placed(QStringLiteral("n0"));
    // On this disk 0.0005 is 0.05 pixels and 0.0033 is 0.33 pixels. Both dots are drawn, but the
    // edge to the nearer child is left out.
    cards.append(node(QStringLiteral("near"), QPointF(0.5005, 0), first));
    cards.append(node(QStringLiteral("apart"), QPointF(0.5033, 0), first));
    const VaultMapCanvasScene scene = buildVaultMapCanvasScene(inputFor(modelOf(cards), origin));

    // Sixteen of the thirty-nine equal leaves; the first (it has children,
    // so a larger dot), the one beside, both children.
    qsizetype placedDots = 0;
    for (const VaultMapSceneShape &shape : scene.shapes) {
        const auto *circle = std::get_if<VaultMapSceneCircle>(&shape);
        // The test yields 0 or 1, so this counts white-filled circles; the origin has a fill of
        // its own and is not among them.
        placedDots += circle && circle->fill && circle->fill->color == VaultMapColor::white;
    }
    // Dots left out of the stack keep their edges. Of 43 edges, one per card, just the one to the
    // child a twentieth of a pixel away is missing, which leaves 42.
    QCOMPARE(placedDots, 16 + 1 + 1 + 2);
    // Every edge from the origin, and the child a third of a pixel away.
    QCOMPARE(scenePaths(scene, VaultMapColor::secondaryLabel).size(), 41 + 1);
}

// No GUI application is needed: labels are checked by anchor, size and text, and left() is given
// the text width instead of measuring it.
QTEST_GUILESS_MAIN(CanvasSceneTest)
#include "tst_canvas_scene.moc"
