#include "map/VaultMapLayout.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using namespace sarvinel;

namespace {

constexpr double pi = std::numbers::pi;

VaultMapDisplayNodeID node(const QString &name)
{
    return VaultMapDisplayNodeID::placed(name);
}

const VaultMapDisplayNodeID origin = VaultMapDisplayNodeID::origin();

// A tree written as "parent: child child; parent: child", with "o" for the
// origin; the origin's children are the roots.
VaultMapChildren tree(const QString &text)
{
    VaultMapChildren children;
    for (const QString &entry : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList sides = entry.split(u':');
        const QString parent = sides.at(0).trimmed();
        for (const QString &child : sides.at(1).split(u' ', Qt::SkipEmptyParts))
            children[parent == u"o" ? origin : node(parent)].append(node(child));
    }
    return children;
}

using VaultMapPositions = QHash<VaultMapDisplayNodeID, QPointF>;

// The base positions of the layout.
VaultMapPositions layout(const VaultMapChildren &children)
{
    VaultMapPositions positions;
    const VaultMapPlacements placements
        = layoutVaultMapTree(children.value(origin), children, vaultMapLeafCounts(children), origin);
    for (auto it = placements.cbegin(); it != placements.cend(); ++it)
        positions.insert(it.key(), it->basePosition);
    return positions;
}

// One line per node in tree order: name and position to 6 places.
QString dump(const VaultMapChildren &children, const VaultMapPositions &positions)
{
    QStringList lines;
    std::function<void(const VaultMapDisplayNodeID &, int)> visit = [&](const VaultMapDisplayNodeID &id, int depth) {
        const QPointF p = positions.value(id);
        lines.append(QString(depth * 2, u' ') + (id.isOrigin() ? QStringLiteral("o") : id.cardID)
            + QStringLiteral(" (%1, %2)").arg(p.x(), 0, 'f', 6).arg(p.y(), 0, 'f', 6));
        for (const VaultMapDisplayNodeID &child : children.value(id))
            visit(child, depth + 1);
    };
    visit(origin, 0);
    return lines.join(u'\n');
}

double modulus(QPointF point)
{
    return std::hypot(point.x(), point.y());
}

} // namespace

class WedgeLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void rootsShareTheCircleFromStraightUp_data();
    void rootsShareTheCircleFromStraightUp();
    void aSingleChildKeepsTheWholeCarriedSector();
    void smallTreesLayOutAsBefore_data();
    void smallTreesLayOutAsBefore();
    void crowdsAndChainsStayInsideTheDisk();
    void leafCountsWeighTheSubtrees();
    void siblingGap_data();
    void siblingGap();
    void radialStep_data();
    void radialStep();
};

void WedgeLayoutTest::rootsShareTheCircleFromStraightUp_data()
{
    QTest::addColumn<int>("rootCount");
    QTest::addColumn<QPointF>("firstRoot");

    // Screen y grows downwards, so a lone root (mid of the full circle from
    // −π/2) sits straight below the centre, at tanh(1.25 / 2).
    QTest::newRow("one root") << 1 << QPointF(0, 0.5545997223493823);
    // Gap π gives the floor 0.92: tanh 0.46, the first wedge [−π/2, π/2].
    QTest::newRow("two roots") << 2 << QPointF(0.43008421140197944, 0);
    // Gap π/3: step asinh(√(0.7808264707454009 / 0.5)) = 1.0473813051551724,
    // the first root in the middle of [−π/2, −π/6].
    QTest::newRow("six roots") << 6
                               << QPointF(0.4805434418396392 * std::cos(-pi / 3), 0.4805434418396392 * std::sin(-pi / 3));
}

void WedgeLayoutTest::rootsShareTheCircleFromStraightUp()
{
    QFETCH(int, rootCount);
    QFETCH(QPointF, firstRoot);
    QStringList roots;
    for (int i = 1; i <= rootCount; ++i)
        roots.append(QString::number(i));
    const VaultMapPositions positions = layout(tree(QStringLiteral("o: ") + roots.join(u' ')));
    QCOMPARE(positions.size(), rootCount + 1);
    QCOMPARE(positions.value(origin), QPointF(0, 0));
    const QPointF first = positions.value(node(QStringLiteral("1")));
    QVERIFY2(std::abs(first.x() - firstRoot.x()) <= 1e-15 && std::abs(first.y() - firstRoot.y()) <= 1e-15,
        qPrintable(QStringLiteral("%1, %2").arg(first.x(), 0, 'g', 17).arg(first.y(), 0, 'g', 17)));
    for (const QPointF &position : positions)
        QVERIFY(std::abs(modulus(position) - modulus(first)) <= 1e-15 || position == QPointF(0, 0));

    QCOMPARE(layout({}), (VaultMapPositions{{origin, QPointF(0, 0)}}));
}

void WedgeLayoutTest::aSingleChildKeepsTheWholeCarriedSector()
{
    // The carry of a full-circle wedge compares angles one ulp apart: only
    // the exact results keep the sector whole (a collapsed one would put
    // the child above the centre, near (0, −0.53)).
    const VaultMapPositions positions = layout(tree(QStringLiteral("o: 1; 1: 1a")));
    const QPointF child = positions.value(node(QStringLiteral("1a")));
    QVERIFY2(std::abs(child.x()) <= 1e-15, qPrintable(QString::number(child.x(), 'g', 17)));
    QCOMPARE(child.y(), 0.8482836399575129);
}

void WedgeLayoutTest::smallTreesLayOutAsBefore_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("expected");

    // 1 weighs √3 against 1 for 2: its wedge is wider and 2 lies up and
    // to the left; 1a's two children fan out beyond it.
    QTest::newRow("two roots of unequal weight") << QStringLiteral("o: 1 2; 1: 1a 1b; 1a: 1a1 1a2")
                                                  << QStringLiteral("o (0.000000, 0.000000)\n"
                                                                    "  1 (0.392548, 0.175722)\n"
                                                                    "    1a (0.669558, 0.016783)\n"
                                                                    "      1a1 (0.736752, -0.201442)\n"
                                                                    "      1a2 (0.824964, 0.133392)\n"
                                                                    "    1b (0.320242, 0.511073)\n"
                                                                    "  2 (-0.392548, -0.175722)");
    // A lone chain runs straight down, 1.25 further each step: 1a1 at
    // distance 3.75, tanh 1.875.
    QTest::newRow("a chain") << QStringLiteral("o: 1; 1: 1a; 1a: 1a1")
                             << QStringLiteral("o (0.000000, 0.000000)\n"
                                               "  1 (0.000000, 0.554600)\n"
                                               "    1a (0.000000, 0.848284)\n"
                                               "      1a1 (0.000000, 0.954045)");
}

void WedgeLayoutTest::smallTreesLayOutAsBefore()
{
    QFETCH(QString, tree);
    QFETCH(QString, expected);
    const VaultMapChildren children = ::tree(tree);
    QCOMPARE(dump(children, layout(children)), expected);
}

void WedgeLayoutTest::crowdsAndChainsStayInsideTheDisk()
{
    // Two thousand roots: the step reaches its cap 4.2, radius tanh 2.1.
    QStringList roots;
    for (int i = 1; i <= 2000; ++i)
        roots.append(QString::number(i));
    const VaultMapPositions crowd = layout(tree(QStringLiteral("o: ") + roots.join(u' ')));
    QVERIFY(std::abs(modulus(crowd.value(node(QStringLiteral("1")))) - 0.9704519366134539) <= 1e-15);

    // A chain of forty under one root, and a root with a thousand children.
    QString text = QStringLiteral("o: c1 fan;");
    for (int i = 1; i < 40; ++i)
        text += QStringLiteral("c%1: c%2;").arg(i).arg(i + 1);
    text += QStringLiteral("fan:");
    for (int i = 1; i <= 1000; ++i)
        text += QStringLiteral(" f%1").arg(i);
    const VaultMapPositions positions = layout(tree(text));
    QCOMPARE(positions.size(), 1 + 41 + 1000);
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        QVERIFY2(std::isfinite(it->x()) && std::isfinite(it->y()), qPrintable(it.key().cardID));
        QVERIFY2(modulus(*it) <= 0.999999, qPrintable(it.key().cardID));
    }
}

void WedgeLayoutTest::leafCountsWeighTheSubtrees()
{
    const VaultMapLeafCounts counts = vaultMapLeafCounts(tree(QStringLiteral("o: 1 2; 1: 1a 1b 1c; 1a: 1a1")));
    QCOMPARE(counts.value(origin), 4.0);
    QCOMPARE(counts.value(node(QStringLiteral("1"))), 3.0);
    QCOMPARE(counts.value(node(QStringLiteral("1a"))), 1.0);
    // Leaves get their entry along the way.
    QCOMPARE(counts.value(node(QStringLiteral("1a1"))), 1.0);
    QCOMPARE(counts.value(node(QStringLiteral("2"))), 1.0);
    QCOMPARE(counts.size(), 7);
    // An empty child list counts as a leaf.
    QCOMPARE(vaultMapLeafCounts({{origin, {}}}).value(origin), 1.0);
}

void WedgeLayoutTest::siblingGap_data()
{
    QTest::addColumn<QList<VaultMapHyperbolicWedge>>("wedges");
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("expected");

    QTest::newRow("one wedge, full circle") << QList<VaultMapHyperbolicWedge>{{0, 2 * pi, 0}} << 2 * pi << pi / 2;
    QTest::newRow("one wedge, 0.45 of the span") << QList<VaultMapHyperbolicWedge>{{0, 1, 0}} << 1.0 << 0.45;
    QTest::newRow("one wedge, floored") << QList<VaultMapHyperbolicWedge>{{0, 0.3, 0}} << 0.3 << 0.22;
    // Middles 0.5, 1.5, 2.25: neighbours 1 and 0.75 apart.
    QTest::newRow("neighbours") << QList<VaultMapHyperbolicWedge>{{0, 1, 0}, {1, 2, 0}, {2, 2.5, 0}} << 2.5 << 0.75;
    // Middles 0.1, 3.1 and 6.0 + (2π − 6.0)/2: the first and the last are
    // nearest across the wrap, which counts only on a full circle.
    const QList<VaultMapHyperbolicWedge> nearTheWrap{{0, 0.2, 0}, {0.2, 6.0, 0}, {6.0, 2 * pi, 0}};
    QTest::newRow("wrap-around on a full circle") << nearTheWrap << 2 * pi << 0.1 + 2 * pi - (6.0 + (2 * pi - 6.0) / 2);
    QTest::newRow("no wrap-around below it") << nearTheWrap << 6.28 << (0.2 + 5.8 / 2) - 0.1;
    QTest::newRow("floored") << QList<VaultMapHyperbolicWedge>{{0, 0.002, 0}, {0.002, 0.004, 0}} << 0.004 << 0.01;
}

void WedgeLayoutTest::siblingGap()
{
    QFETCH(QList<VaultMapHyperbolicWedge>, wedges);
    QFETCH(double, span);
    QFETCH(double, expected);
    QVERIFY2(std::abs(vaultMapSiblingGap(wedges, span) - expected) <= 1e-15,
        qPrintable(QString::number(vaultMapSiblingGap(wedges, span), 'g', 17)));
}

void WedgeLayoutTest::radialStep_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("gap");
    QTest::addColumn<double>("expected");

    QTest::newRow("six siblings") << 6 << pi / 3 << 1.0473813051551724;
    QTest::newRow("gap π takes d = 2, floored") << 2 << pi << 0.92;
    QTest::newRow("a gap above π takes d = 2") << 2 << 4.0 << 0.92;
    QTest::newRow("a single child is floored higher") << 1 << pi / 2 << 1.25;
    QTest::newRow("a tiny gap is capped") << 500 << 0.001 << 4.2;
}

void WedgeLayoutTest::radialStep()
{
    QFETCH(int, count);
    QFETCH(double, gap);
    QFETCH(double, expected);
    QVERIFY2(std::abs(vaultMapRadialStep(count, gap) - expected) <= 1e-15,
        qPrintable(QString::number(vaultMapRadialStep(count, gap), 'g', 17)));
}

QTEST_GUILESS_MAIN(WedgeLayoutTest)
#include "tst_wedge_layout.moc"
