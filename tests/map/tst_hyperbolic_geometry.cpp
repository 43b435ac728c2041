/*
 * Checks the maths behind the map's view: transforms that turn the unit disk by theta and then
 * shift it by p. The first tests pin single results, composition and inverse; the glide test
 * builds on these, as a glide is the step from one transform to another, interpolated from the
 * identity and composed with the start. The last tests go to the rim and to degenerate values,
 * where results are clamped instead of following the formula, so most of their expected numbers
 * are the limits themselves.
 */
#include "map/VaultMapHyperbolicTransform.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using namespace sarvinel;

namespace {

// Round trips and compositions agree with the exact maths up to this much;
// the clamps are tested separately.
constexpr double tolerance = 1e-12;

// Theta has length 1 here whatever the angle, so a transform without a proper rotation has to be
// written out by hand, as resultsStayInsideTheirRadii() does.
VaultMapHyperbolicTransform transform(double px, double py, double angle)
{
    return {{px, py}, VaultMapComplex::unit(angle)};
}

// The difference is absolute, unlike the relative one of QCOMPARE for doubles, which allows next
// to nothing when one side is 0.
bool near(QPointF a, QPointF b, double within = tolerance)
{
    return std::abs(a.x() - b.x()) <= within && std::abs(a.y() - b.y()) <= within;
}

// Comparing theta as a number and not as an angle avoids the jump between −π and π.
bool near(const VaultMapHyperbolicTransform &a, const VaultMapHyperbolicTransform &b, double within = tolerance)
{
    return near(a.p.toPoint(), b.p.toPoint(), within) && near(a.theta.toPoint(), b.theta.toPoint(), within);
}

// 17 significant digits tell any two doubles apart; with fewer, a miss near 1e-12 could print as
// equal numbers.
QString text(const VaultMapHyperbolicTransform &t)
{
    return QStringLiteral("p=(%1, %2) theta=(%3, %4)")
        .arg(t.p.real, 0, 'g', 17)
        .arg(t.p.imaginary, 0, 'g', 17)
        .arg(t.theta.real, 0, 'g', 17)
        .arg(t.theta.imaginary, 0, 'g', 17);
}

double modulus(QPointF point)
{
    return std::hypot(point.x(), point.y());
}

// The furthest of these, (0.05, 0.9), is about 0.901 from the centre. A transform paired with them
// has to keep their images within the 0.998 that apply() allows, since a clamped point cannot be
// carried back to where it was.
const QList<QPointF> samplePoints{{0, 0}, {0.3, -0.2}, {-0.7, 0.1}, {0.05, 0.9}, {-0.6, -0.6}};

} // namespace

class HyperbolicGeometryTest : public QObject {
    Q_OBJECT

private slots:
    void transformsCarryPointsAsTheFormulaSays_data();
    void transformsCarryPointsAsTheFormulaSays();
    void compositionAppliesTheInnerTransformFirst_data();
    void compositionAppliesTheInnerTransformFirst();
    void inverseUndoesTheTransform_data();
    void inverseUndoesTheTransform();
    void interpolationRunsFromIdentityToTheTransform();
    void aFocusChangeGlidesFromStartToTarget();
    void resultsStayInsideTheirRadii();
    void localScaleIsClampedAtTheRim();
    void translationSurvivesAVanishingDenominator();
};

void HyperbolicGeometryTest::transformsCarryPointsAsTheFormulaSays_data()
{
    QTest::addColumn<VaultMapHyperbolicTransform>("transform");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("identity keeps a point") << VaultMapHyperbolicTransform::identity() << QPointF(0.3, -0.4)
                                            << QPointF(0.3, -0.4);
    // The turn comes before the shift: it leaves the centre where it is, so the result is p itself
    // despite the angle.
    QTest::newRow("the centre goes to p") << transform(0.5, -0.25, 1.0) << QPointF(0, 0) << QPointF(0.5, -0.25);
    QTest::newRow("-p goes to the centre") << transform(0.5, 0, 0) << QPointF(-0.5, 0) << QPointF(0, 0);
    QTest::newRow("a quarter turn") << transform(0, 0, std::numbers::pi / 2) << QPointF(0.5, 0) << QPointF(0, 0.5);
    // (0.5 + 0.5) / (1 + 0.25)
    QTest::newRow("along the axis") << transform(0.5, 0, 0) << QPointF(0.5, 0) << QPointF(0.8, 0);
}

void HyperbolicGeometryTest::transformsCarryPointsAsTheFormulaSays()
{
    QFETCH(VaultMapHyperbolicTransform, transform);
    QFETCH(QPointF, point);
    QFETCH(QPointF, expected);
    QVERIFY2(near(transform.apply(point), expected), qPrintable(text(transform)));
}

void HyperbolicGeometryTest::compositionAppliesTheInnerTransformFirst_data()
{
    QTest::addColumn<VaultMapHyperbolicTransform>("outer");
    QTest::addColumn<VaultMapHyperbolicTransform>("inner");

    // Neither input turns, yet shifts in different directions compose to a shift with a turn, so
    // this row tests theta too.
    QTest::newRow("translations") << transform(0.4, 0, 0) << transform(0, 0.3, 0);
    QTest::newRow("rotated") << transform(-0.2, 0.5, 2.0) << transform(0.6, -0.1, -1.2);
    QTest::newRow("identity outside") << VaultMapHyperbolicTransform::identity() << transform(0.3, 0.3, 0.7);
    QTest::newRow("identity inside") << transform(0.3, 0.3, 0.7) << VaultMapHyperbolicTransform::identity();
}

void HyperbolicGeometryTest::compositionAppliesTheInnerTransformFirst()
{
    QFETCH(VaultMapHyperbolicTransform, outer);
    QFETCH(VaultMapHyperbolicTransform, inner);
    const VaultMapHyperbolicTransform composed = outer.composed(inner);
    for (const QPointF &z : samplePoints)
        QVERIFY2(near(composed.apply(z), outer.apply(inner.apply(z))), qPrintable(text(composed)));
    if (outer == VaultMapHyperbolicTransform::identity())
        QVERIFY2(near(composed, inner), qPrintable(text(composed)));
    if (inner == VaultMapHyperbolicTransform::identity())
        QVERIFY2(near(composed, outer), qPrintable(text(composed)));
}

void HyperbolicGeometryTest::inverseUndoesTheTransform_data()
{
    QTest::addColumn<VaultMapHyperbolicTransform>("transform");

    QTest::newRow("identity") << VaultMapHyperbolicTransform::identity();
    QTest::newRow("translation") << transform(0.7, -0.2, 0);
    QTest::newRow("rotation") << transform(0, 0, 2.5);
    // With a turn, the inverse's shift is not −p but −p turned back by theta.
    QTest::newRow("both") << transform(-0.45, 0.6, -0.8);
}

void HyperbolicGeometryTest::inverseUndoesTheTransform()
{
    QFETCH(VaultMapHyperbolicTransform, transform);
    const VaultMapHyperbolicTransform inverse = transform.inverted();
    // The allowance is wider than the usual 1e-12, because rounding near the rim can be magnified
    // on the way back.
    for (const QPointF &z : samplePoints)
        QVERIFY2(near(inverse.apply(transform.apply(z)), z, 1e-9), qPrintable(text(inverse)));
    QVERIFY2(near(transform.composed(inverse), VaultMapHyperbolicTransform::identity()),
        qPrintable(text(transform.composed(inverse))));
    QVERIFY2(near(inverse.inverted(), transform), qPrintable(text(inverse.inverted())));
}

void HyperbolicGeometryTest::interpolationRunsFromIdentityToTheTransform()
{
    const VaultMapHyperbolicTransform target = transform(0.6, -0.3, 2.0);
    QCOMPARE(target.interpolatedFromIdentity(0), VaultMapHyperbolicTransform::identity());
    QVERIFY2(near(target.interpolatedFromIdentity(1), target), qPrintable(text(target.interpolatedFromIdentity(1))));

    // Halfway covers half the hyperbolic distance and half the angle.
    const VaultMapHyperbolicTransform half = target.interpolatedFromIdentity(0.5);
    // With r ≈ 0.671, half the distance ends at about 0.385, not at r / 2 ≈ 0.335: hyperbolic
    // lengths grow towards the rim.
    const double r = target.p.modulus();
    QVERIFY(std::abs(half.p.modulus() - std::tanh(std::atanh(r) / 2)) <= tolerance);
    QVERIFY(std::abs(half.p.argument() - target.p.argument()) <= tolerance);
    QVERIFY(std::abs(half.theta.argument() - 1.0) <= tolerance);

    // A p too small to have a direction interpolates to the centre.
    QCOMPARE(transform(1e-7, 0, 0).interpolatedFromIdentity(0.5).p, VaultMapComplex{});
}

void HyperbolicGeometryTest::aFocusChangeGlidesFromStartToTarget()
{
    // The step from start to target (inverse of the start, then the
    // target), a fraction of it applied after the start.
    const VaultMapHyperbolicTransform start = transform(0.3, 0.4, 0.5);
    const VaultMapHyperbolicTransform target = transform(-0.6, 0.1, -2.0);
    // composed() applies its argument first, so the step undoes the start before it applies the
    // target; with the factors swapped the glide would not end on the target.
    const VaultMapHyperbolicTransform step = target.composed(start.inverted());
    const auto shown = [&](double e) { return step.interpolatedFromIdentity(e).composed(start); };
    QVERIFY2(near(shown(0), start), qPrintable(text(shown(0))));
    QVERIFY2(near(shown(1), target), qPrintable(text(shown(1))));
    // Every frame on the way is a transform of the disk.
    for (const double e : {0.25, 0.5, 0.75}) {
        // A theta of another length would scale the picture as well as turn it, and a p beyond 1
        // would turn the disk inside out.
        QVERIFY(std::abs(shown(e).theta.modulus() - 1) <= tolerance);
        QVERIFY(shown(e).p.modulus() < 1);
    }
}

void HyperbolicGeometryTest::resultsStayInsideTheirRadii()
{
    const VaultMapHyperbolicTransform nearRim = transform(0.9995, 0, 0);
    // apply: 0.998 even for a point the formula takes further out.
    QCOMPARE(modulus(nearRim.apply(QPointF(0.9, 0))), 0.998);
    // The formula gives 1.4999 / 1.49995 ≈ 0.99997 here.
    QCOMPARE(modulus(transform(0.5, 0, 0).apply(QPointF(0.9999, 0))), 0.998);
    // composed, inverted and interpolated: p within 0.999.
    QCOMPARE(transform(0.99, 0, 0).composed(transform(0.99, 0, 0)).p.modulus(), 0.999);
    // The inverse's p is as long as the original's, 0.9995, so it is cut back too.
    QCOMPARE(nearRim.inverted().p.modulus(), 0.999);
    QCOMPARE(nearRim.interpolatedFromIdentity(1).p.modulus(), 0.999);
    // A rotation that lost its length is replaced by no rotation at all.
    const VaultMapHyperbolicTransform degenerate{{0.2, 0}, {0, 0}};
    QCOMPARE(degenerate.inverted().theta, (VaultMapComplex{1, 0}));
    QCOMPARE(degenerate.composed(VaultMapHyperbolicTransform::identity()).theta, (VaultMapComplex{1, 0}));
}

void HyperbolicGeometryTest::localScaleIsClampedAtTheRim()
{
    // Without a turn the scale is (1 − |p|²) / |1 + conj(p)·z|², which is 1 everywhere for p = 0.
    // The result is held between 0.03 and 40.
    for (const QPointF &z : samplePoints)
        QCOMPARE(VaultMapHyperbolicTransform::identity().localScale(z), 1.0);
    const VaultMapHyperbolicTransform nearRim = transform(0.99, 0, 0);
    // 1 − 0.99² = 0.0199 at the centre, below the floor.
    QCOMPARE(nearRim.localScale(QPointF(0, 0)), 0.03);
    // (1 − 0.99²) / (1 − 0.99²)² ≈ 50 at −0.99, above the cap.
    QCOMPARE(nearRim.localScale(QPointF(-0.99, 0)), 40.0);
    // In between the formula holds: (1 − 0.25) / (1 − 0.25)² at −0.5.
    QVERIFY(std::abs(transform(0.5, 0, 0).localScale(QPointF(-0.5, 0)) - 1 / 0.75) <= tolerance);
}

void HyperbolicGeometryTest::translationSurvivesAVanishingDenominator()
{
    // 1 + conj(p)·z is 0 here; the floor keeps the result finite.
    const VaultMapComplex result = VaultMapComplex{1, 0}.translated({-1, 0});
    // The numerator is 0 as well, −1 + 1, so any non-zero denominator gives 0 where 0 / 0 would
    // give NaN.
    QCOMPARE(result, (VaultMapComplex{0, 0}));
    // Now numerator and denominator are both about 1e-9 long; the value may hang on the floor, so
    // the test asks only that it is finite.
    const VaultMapComplex beside = VaultMapComplex{1, 1e-9}.translated({-1, 0});
    QVERIFY(std::isfinite(beside.real) && std::isfinite(beside.imaginary));
}

QTEST_GUILESS_MAIN(HyperbolicGeometryTest)
#include "tst_hyperbolic_geometry.moc"
