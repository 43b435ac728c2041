#include "map/VaultMapFocusMotion.h"

#include <QtTest>

#include <cmath>

using namespace sarvinel;

class FocusMotionTest : public QObject {
    Q_OBJECT

private slots:
    void easing_data();
    void easing();
    void framesAroundTheMotion();
    void glidesAlongTheHyperbolicPath();
};

void FocusMotionTest::easing_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("eased");
    QTest::newRow("start") << 0.0 << 0.0;
    QTest::newRow("quarter") << 0.25 << 0.15625;
    QTest::newRow("half") << 0.5 << 0.5;
    QTest::newRow("end") << 1.0 << 1.0;
}

void FocusMotionTest::easing()
{
    QFETCH(double, t);
    QFETCH(double, eased);
    QCOMPARE(VaultMapFocusMotion::easedProgress(t), eased);
}

void FocusMotionTest::framesAroundTheMotion()
{
    VaultMapHyperbolicTransform target;
    target.p = {0.3, -0.2};
    const VaultMapFocusMotion motion{VaultMapHyperbolicTransform::identity(), target, 10.0, 0.5};

    // Before its start the motion shows where it starts, and counts as
    // moving: the frame belongs to the glide.
    QCOMPARE(presentedVaultMapFrame(motion, target, 9.0), (VaultMapPresentedFrame{motion.start, true, {}}));
    QCOMPARE(presentedVaultMapFrame(motion, target, 10.0), (VaultMapPresentedFrame{motion.start, true, {}}));
    const VaultMapPresentedFrame middle = presentedVaultMapFrame(motion, target, 10.25);
    QVERIFY(middle.isMoving);
    QVERIFY(middle.transform != motion.start && middle.transform != target);
    QCOMPARE(presentedVaultMapFrame(motion, target, 10.5), (VaultMapPresentedFrame{target, false, {}}));
    QCOMPARE(presentedVaultMapFrame(motion, target, 11.0), (VaultMapPresentedFrame{target, false, {}}));

    const VaultMapFocusMotion instant{VaultMapHyperbolicTransform::identity(), target, 10.0, 0};
    QCOMPARE(presentedVaultMapFrame(instant, target, 9.0), (VaultMapPresentedFrame{target, false, {}}));

    // Without a motion the settled transform is shown at rest.
    QCOMPARE(presentedVaultMapFrame(std::nullopt, target, 10.1), (VaultMapPresentedFrame{target, false, {}}));
}

void FocusMotionTest::glidesAlongTheHyperbolicPath()
{
    // Centring a card: halfway through the time the card has covered half
    // of its hyperbolic distance to the centre, on the straight line
    // through the centre. A blend of the four numbers would not.
    const QPointF card(0.6, 0.3);
    const VaultMapHyperbolicTransform start = VaultMapHyperbolicTransform::identity();
    VaultMapHyperbolicTransform target;
    target.p = {-0.6, -0.3};
    const VaultMapFocusMotion motion{start, target, 0, 1};

    const QPointF shown = motion.transformAt(0.5).apply(card);
    const QPointF atStart = start.apply(card);
    const double startDistance = std::atanh(std::hypot(atStart.x(), atStart.y()));
    QVERIFY(std::abs(std::atanh(std::hypot(shown.x(), shown.y())) - startDistance / 2) < 1e-9);
    const double cross = shown.x() * atStart.y() - shown.y() * atStart.x();
    QVERIFY(std::abs(cross) < 1e-9);
    QVERIFY(shown.x() * atStart.x() + shown.y() * atStart.y() > 0);
    QCOMPARE(motion.transformAt(1), target);
}

QTEST_GUILESS_MAIN(FocusMotionTest)
#include "tst_focus_motion.moc"
