/*
 * Arithmetic for moving points about the Poincaré disk, where a transform rotates by theta and
 * then translates 0 to p. Mapping, composing and inverting each do their algebra in a WithoutLimit
 * form; the plain forms call it and then pull the result inside a fixed radius. Composing,
 * inverting and interpolating also rescale theta to modulus 1, so rounding does not pile up over a
 * chain of steps.
 */
#include "map/VaultMapHyperbolicTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarvinel {

namespace {

// Keeps p off the rim, where 1 − |p|² falls to zero and the transform would squeeze the whole disk
// into one point.
constexpr double composedLimit = 0.999;

// The rotation scaled to modulus 1; 1 + 0i when it has (almost) none.
VaultMapComplex normalizedRotation(VaultMapComplex theta)
{
    const double modulus = theta.modulus();
    // Below this the direction is mostly rounding noise, so no rotation is the steadier answer.
    if (modulus > 1e-7)
        return {theta.real / modulus, theta.imaginary / modulus};
    return {1, 0};
}

} // namespace

VaultMapComplex VaultMapComplex::unit(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

double VaultMapComplex::modulus() const
{
    return std::hypot(real, imaginary);
}

double VaultMapComplex::argument() const
{
    return std::atan2(imaginary, real);
}

VaultMapComplex VaultMapComplex::dividedWithFloor(VaultMapComplex a, VaultMapComplex b)
{
    const VaultMapComplex numerator = a * b.conjugate();
    // The floor takes effect once |b| drops under about 3.2e-4; the quotient then comes out
    // shorter than the true one, but finite.
    const double denominator = std::max(b.squaredModulus(), 1e-7);
    return {numerator.real / denominator, numerator.imaginary / denominator};
}

VaultMapComplex VaultMapComplex::translated(VaultMapComplex p) const
{
    const VaultMapComplex &z = *this;
    // 1 + conj(p)·z written out by parts. With z = p = 0.5 it is 1.25, and the result is 1 / 1.25
    // = 0.8.
    const VaultMapComplex d{1 + p.real * z.real + p.imaginary * z.imaginary,
        p.real * z.imaginary - p.imaginary * z.real};
    return dividedWithFloor(z + p, d);
}

VaultMapComplex VaultMapComplex::clampedToModulus(double limit) const
{
    // Most points lie well inside: their squared modulus settles it without
    // the exact (and much slower) hypot, with a margin far above rounding.
    if (squaredModulus() < limit * limit * (1 - 1e-9))
        return *this;
    const double m = modulus();
    // A few ulps short of the limit, so that the rounding of the scaling
    // and of a later modulus never lands past it.
    if (m > limit)
        return *this * (limit * (1 - 4 * std::numeric_limits<double>::epsilon()) / std::max(m, 1e-7));
    return *this;
}

VaultMapComplex VaultMapHyperbolicTransform::mappedWithoutLimit(QPointF point) const
{
    const VaultMapComplex w = theta * VaultMapComplex::fromPoint(point);
    return VaultMapComplex::dividedWithFloor(w + p, VaultMapComplex{1, 0} + p.conjugate() * w);
}

QPointF VaultMapHyperbolicTransform::apply(QPointF point) const
{
    return mappedWithoutLimit(point).clampedToModulus(VaultMapHyperbolicTransform::drawnPointLimit).toPoint();
}

double VaultMapHyperbolicTransform::localScale(QPointF point) const
{
    const VaultMapComplex w = theta * VaultMapComplex::fromPoint(point);
    const double denominator = std::max((VaultMapComplex{1, 0} + p.conjugate() * w).modulus(), 1e-6);
    // The modulus of the map's derivative, (1 − |p|²) / |1 + conj(p)·w|². For p = 0.6 and no
    // rotation, the centre scales by 0.64 and the point −0.6 by 0.64 / 0.4096, about 1.56.
    const double scale = std::max(1 - p.squaredModulus(), 1e-6) / (denominator * denominator);
    if (scale < 0.03)
        return 0.03;
    return std::min(scale, 40.0);
}

VaultMapHyperbolicTransform VaultMapHyperbolicTransform::composedWithoutLimit(
    const VaultMapHyperbolicTransform &inner) const
{
    const VaultMapComplex &a = inner.p;
    const VaultMapComplex &t1 = inner.theta;
    const VaultMapComplex &b = p;
    const VaultMapComplex &t2 = theta;
    // Putting inner's formula into this one and dividing through by the constant term d restores
    // the standard form, from which the new p and theta are read off.
    const VaultMapComplex bigA = a * t2;
    const VaultMapComplex d = VaultMapComplex{1, 0} + b.conjugate() * bigA;
    VaultMapHyperbolicTransform result;
    result.p = VaultMapComplex::dividedWithFloor(bigA + b, d);
    result.theta = normalizedRotation(VaultMapComplex::dividedWithFloor(t1 * t2 + b * a.conjugate() * t1, d));
    return result;
}

VaultMapHyperbolicTransform VaultMapHyperbolicTransform::composed(const VaultMapHyperbolicTransform &inner) const
{
    VaultMapHyperbolicTransform result = composedWithoutLimit(inner);
    result.p = result.p.clampedToModulus(composedLimit);
    return result;
}

VaultMapHyperbolicTransform VaultMapHyperbolicTransform::invertedWithoutLimit() const
{
    // The conjugate undoes a rotation only at modulus 1, hence the division. For theta = i and p =
    // 0.5 the inverse has u = −i and p = 0.5i, which takes 0.5 back to 0.
    const double modulus = theta.modulus();
    const VaultMapComplex u = modulus > 1e-7
        ? VaultMapComplex{theta.real / modulus, -theta.imaginary / modulus}
        : VaultMapComplex{1, 0};
    return {-p * u, u};
}

VaultMapHyperbolicTransform VaultMapHyperbolicTransform::inverted() const
{
    VaultMapHyperbolicTransform result = invertedWithoutLimit();
    result.p = result.p.clampedToModulus(composedLimit);
    return result;
}

VaultMapHyperbolicTransform VaultMapHyperbolicTransform::interpolatedFromIdentity(double s) const
{
    VaultMapHyperbolicTransform result;
    const double r = p.modulus();
    if (r > 1e-6) {
        // Distance from the centre grows as atanh(r), so that is what s scales: r = 0.8 at s = 0.5
        // gives 0.5, not 0.4. The cap keeps atanh finite at the rim.
        const double length = std::tanh(s * std::atanh(std::min(r, 0.999999)));
        const double angle = p.argument();
        result.p = VaultMapComplex{length * std::cos(angle), length * std::sin(angle)}.clampedToModulus(composedLimit);
    }
    // The angle lies in (−π, π], so the turn takes the shorter way round.
    const double phi = theta.argument();
    result.theta = normalizedRotation({std::cos(s * phi), std::sin(s * phi)});
    return result;
}

} // namespace sarvinel
