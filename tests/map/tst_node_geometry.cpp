/*
 * Checks where nodes appear in the map view: the transform that brings a node to the centre, the
 * radius of its dot, and which node a click lands on. Nodes are made by hand with just a few
 * fields set, so no cards or layout are involved. The radius and the hit test run from data rows
 * that carry their expected numbers; the hit rows give clicks in view points, the centring test
 * works in unit disk coordinates.
 */
#include "map/VaultMapNodeGeometry.h"

#include <QtTest>

#include <cmath>

using namespace sarvinel;

namespace {

const VaultMapDisplayNodeID origin = VaultMapDisplayNodeID::origin();

VaultMapDisplayNode cardNode(const QString &name, QPointF position, bool hasChildren = false)
{
    VaultMapDisplayNode node;
    node.id = VaultMapDisplayNodeID::placed(name);
    node.cardID = name;
    node.displayID = name;
    node.basePosition = position;
    node.parentID = origin;
    // The child itself is in no node list; it is there to make childIDs non-empty, which picks the
    // larger dot.
    if (hasChildren)
        node.childIDs = {VaultMapDisplayNodeID::placed(name + u'a')};
    return node;
}

// The id keeps its default, which is the origin's: the centring test looks this node up by origin.
VaultMapDisplayNode originNode()
{
    VaultMapDisplayNode node;
    node.displayID = QStringLiteral("0");
    return node;
}

QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> byID(const QList<VaultMapDisplayNode> &nodes)
{
    QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> table;
    for (const VaultMapDisplayNode &node : nodes)
        table.insert(node.id, node);
    return table;
}

// A 200 x 200 disk whose centre is at (150, 100) in the view.
const QRectF disk(50, 0, 200, 200);

QString hitName(const std::optional<VaultMapNodeHit> &hit)
{
    return hit ? hit->node.displayID : QStringLiteral("none");
}

} // namespace

class NodeGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void centeringBringsTheNodeToTheCentre();
    void dotRadius_data();
    void dotRadius();
    void hitTest_data();
    void hitTest();
};

void NodeGeometryTest::centeringBringsTheNodeToTheCentre()
{
    const VaultMapDisplayNode off = cardNode(QStringLiteral("4"), QPointF(0.5, -0.25));
    const VaultMapDisplayNode centred = cardNode(QStringLiteral("5"), QPointF(0, 0));
    const VaultMapDisplayNode atRim = cardNode(QStringLiteral("6"), QPointF(0, 0.99999999));
    const auto nodes = byID({originNode(), off, centred, atRim});

    // No node has the id 7. An unknown id gives no transform at all, not the identity, which would
    // show the origin centred.
    QCOMPARE(VaultMapHyperbolicTransform::centering(VaultMapDisplayNodeID::placed(QStringLiteral("7")), nodes),
        std::nullopt);
    QCOMPARE(VaultMapHyperbolicTransform::centering(origin, nodes), VaultMapHyperbolicTransform::identity());
    QCOMPARE(VaultMapHyperbolicTransform::centering(centred.id, nodes), VaultMapHyperbolicTransform::identity());
    // The origin is centred only while the model holds it.
    QCOMPARE(VaultMapHyperbolicTransform::centering(origin, {}), std::nullopt);

    const auto centering = VaultMapHyperbolicTransform::centering(off.id, nodes);
    QVERIFY(centering);
    // The shift is minus the base position, with no turn, as −p is the point that goes to the
    // centre.
    QCOMPARE(centering->p, (VaultMapComplex{-0.5, 0.25}));
    QCOMPARE(centering->theta, (VaultMapComplex{1, 0}));
    QCOMPARE(centering->apply(off.basePosition), QPointF(0, 0));

    const auto rim = VaultMapHyperbolicTransform::centering(atRim.id, nodes);
    QVERIFY(rim);
    // The shift is cut back to just inside the unit circle. This limit is nearer to 1 than the
    // 0.999 that composed() and inverted() keep.
    QCOMPARE(rim->p.modulus(), 0.999999);
}

void NodeGeometryTest::dotRadius_data()
{
    QTest::addColumn<VaultMapDisplayNode>("node");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<VaultMapHyperbolicTransform>("transform");
    QTest::addColumn<double>("expected");

    const VaultMapHyperbolicTransform identity;
    // Near the rim of this transform the local scale is 0.03 at the centre
    // and 40 at −0.99.
    const VaultMapHyperbolicTransform nearRim{{0.99, 0}, {1, 0}};
    // With scale 1 these three rows show the bare sizes: 1.5 for a leaf, 2.2 with children, 3 for
    // the origin.
    QTest::newRow("leaf") << cardNode("4", QPointF(0.3, 0.1)) << false << identity << 1.5;
    QTest::newRow("card with children") << cardNode("4", QPointF(0.3, 0.1), true) << false << identity << 2.2;
    QTest::newRow("origin") << originNode() << false << identity << 3.0;
    // Unfocused, this leaf would shrink to the floor of 1 under the same transform; the focus
    // keeps its size whatever the scale.
    QTest::newRow("focused") << cardNode("4", QPointF(0.3, 0.1)) << true << nearRim << 6.5;
    // The size goes with the square root of the scale: 1.5·√0.03 ≈ 0.26 is raised to 1, and in the
    // next row 1.5·√40 ≈ 9.5 is cut to 7.
    QTest::newRow("shrunk to the floor") << cardNode("4", QPointF(0, 0)) << false << nearRim << 1.0;
    QTest::newRow("grown to the cap") << cardNode("4", QPointF(-0.99, 0)) << false << nearRim << 7.0;
    // Scale 4/3 at −0.5 under p = 0.5.
    QTest::newRow("in between") << cardNode("4", QPointF(-0.5, 0)) << false
                                << VaultMapHyperbolicTransform{{0.5, 0}, {1, 0}} << 1.5 * std::sqrt(1 / 0.75);
}

void NodeGeometryTest::dotRadius()
{
    QFETCH(VaultMapDisplayNode, node);
    QFETCH(bool, focused);
    QFETCH(VaultMapHyperbolicTransform, transform);
    QFETCH(double, expected);
    const std::optional<VaultMapDisplayNodeID> focus
        = focused ? std::optional(node.id) : std::optional(VaultMapDisplayNodeID::placed(QStringLiteral("other")));
    QVERIFY(std::abs(vaultMapNodeRadius(node, focus, transform) - expected) <= 1e-12);
    if (!focused)
        QVERIFY(std::abs(vaultMapNodeRadius(node, std::nullopt, transform) - expected) <= 1e-12);
}

void NodeGeometryTest::hitTest_data()
{
    QTest::addColumn<QList<VaultMapDisplayNode>>("nodes");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<double>("distance");

    // Node "a" is drawn at (150 + 100·0.5, 100) = (200, 100).
    const QList<VaultMapDisplayNode> single{originNode(), cardNode("a", QPointF(0.5, 0))};
    QTest::newRow("7 points away hits") << single << QPointF(207, 100) << disk << "a" << 7.0;
    QTest::newRow("7.01 points away misses") << single << QPointF(207.01, 100) << disk << "none" << 0.0;
    QTest::newRow("the origin at the centre") << single << QPointF(150, 103) << disk << "0" << 3.0;
    // Here b is drawn at x = 203, so the click at 202 is 1 away from it and 2 away from a.
    QTest::newRow("the strictly nearer wins")
        << QList<VaultMapDisplayNode>{cardNode("a", QPointF(0.5, 0)), cardNode("b", QPointF(0.53, 0))}
        << QPointF(202, 100) << disk << "b" << 1.0;
    // Both are 1 away, and a later node replaces an earlier one only if it is strictly nearer.
    QTest::newRow("at one point the earlier wins")
        << QList<VaultMapDisplayNode>{cardNode("a", QPointF(0.5, 0)), cardNode("b", QPointF(0.5, 0))}
        << QPointF(201, 100) << disk << "a" << 1.0;
    // The disk is the largest centred circle: radius 50, centre (150, 100).
    QTest::newRow("a wide rectangle") << single << QPointF(175, 100) << QRectF(50, 50, 200, 100) << "a" << 0.0;
    QTest::newRow("no width") << single << QPointF(150, 100) << QRectF(50, 0, 0, 200) << "none" << 0.0;
    QTest::newRow("no height") << single << QPointF(150, 100) << QRectF(50, 0, 200, 0) << "none" << 0.0;
}

void NodeGeometryTest::hitTest()
{
    QFETCH(QList<VaultMapDisplayNode>, nodes);
    QFETCH(QPointF, click);
    QFETCH(QRectF, rect);
    QFETCH(QString, expected);
    QFETCH(double, distance);
    // The default last argument leaves the nodes at their base positions, which the rows count on.
    const std::optional<VaultMapNodeHit> hit = hitTestVaultMapNode(std::nullopt, nodes, click, rect, {});
    QCOMPARE(hitName(hit), expected);
    // The 0.0 in the rows that expect none is a filler and is not compared.
    if (hit)
        QCOMPARE(hit->distance, distance);
}

QTEST_GUILESS_MAIN(NodeGeometryTest)
#include "tst_node_geometry.moc"
