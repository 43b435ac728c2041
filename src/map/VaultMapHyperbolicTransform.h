#pragma once

#include <QHash>
#include <QPointF>

#include <optional>

namespace sarvinel {

struct VaultMapDisplayNodeID;
struct VaultMapDisplayNode;

// A point of the plane, or a rotation factor, for the map's disk geometry.
// Every operation keeps the order of its terms as written, so results are
// reproducible to the last bit (this folder is built without fused
// multiply-add): the layout's branch tests sit on rounding edges.
struct VaultMapComplex {
    double real = 0;
    double imaginary = 0;

    static VaultMapComplex fromPoint(QPointF point) { return {point.x(), point.y()}; }
    // e^{i·angle}
    static VaultMapComplex unit(double angle);

    QPointF toPoint() const { return {real, imaginary}; }

    VaultMapComplex conjugate() const { return {real, -imaginary}; }
    double squaredModulus() const { return real * real + imaginary * imaginary; }
    double modulus() const;
    // atan2(imaginary, real), in (−π, π].
    double argument() const;

    // The disk translation that carries 0 to `p`: z ↦ (z + p) / (1 + conj(p)·z),
    // with the squared denominator floored at 1e-7. Not clamped.
    VaultMapComplex translated(VaultMapComplex p) const;
    // This point scaled down to modulus `limit` when it lies farther out.
    VaultMapComplex clampedToModulus(double limit) const;

    friend VaultMapComplex operator+(VaultMapComplex a, VaultMapComplex b)
    {
        return {a.real + b.real, a.imaginary + b.imaginary};
    }
    friend VaultMapComplex operator-(VaultMapComplex a) { return {-a.real, -a.imaginary}; }
    friend VaultMapComplex operator*(VaultMapComplex a, VaultMapComplex b)
    {
        return {a.real * b.real - a.imaginary * b.imaginary, a.real * b.imaginary + a.imaginary * b.real};
    }
    friend VaultMapComplex operator*(VaultMapComplex a, double factor)
    {
        return {a.real * factor, a.imaginary * factor};
    }
    // a / b, with |b|² floored at 1e-7 so that it never divides by zero.
    static VaultMapComplex dividedWithFloor(VaultMapComplex a, VaultMapComplex b);

    bool operator==(const VaultMapComplex &) const = default;
};

// A disk automorphism z ↦ (theta·z + p) / (1 + conj(p)·theta·z): `p` is
// where the centre goes, `theta` a rotation of modulus 1. Every operation
// floors its denominators and keeps its results inside fixed radii instead
// of failing, so a transform is always drawable.
struct VaultMapHyperbolicTransform {
    // How far out `apply` draws a point.
    static constexpr double drawnPointLimit = 0.998;

    VaultMapComplex p;
    VaultMapComplex theta{1, 0};

    static VaultMapHyperbolicTransform identity() { return {}; }

    // Where the transform takes `z`; never farther out than modulus 0.998.
    QPointF apply(QPointF z) const;
    // The magnification at `z`, within [0.03, 40].
    double localScale(QPointF z) const;
    // `inner` first, then this transform; p kept within modulus 0.999.
    VaultMapHyperbolicTransform composed(const VaultMapHyperbolicTransform &inner) const;
    // p kept within modulus 0.999.
    VaultMapHyperbolicTransform inverted() const;
    // The same three without keeping any result inside a radius: for the
    // frames of nodes deep in the tree, whose points may lie within
    // rounding of the rim and must keep every digit they have.
    VaultMapComplex mappedWithoutLimit(QPointF z) const;
    VaultMapHyperbolicTransform composedWithoutLimit(const VaultMapHyperbolicTransform &inner) const;
    VaultMapHyperbolicTransform invertedWithoutLimit() const;
    // The transform a fraction `s` of the way from the identity to this one,
    // along the hyperbolic distance of p and the angle of theta.
    VaultMapHyperbolicTransform interpolatedFromIdentity(double s) const;

    // The transform that brings the node's base position to the centre;
    // the identity for the origin, none for an id the model does not hold.
    static std::optional<VaultMapHyperbolicTransform> centering(
        const VaultMapDisplayNodeID &id, const QHash<VaultMapDisplayNodeID, VaultMapDisplayNode> &nodesByID);

    // Exact: the four numbers compare equal.
    bool operator==(const VaultMapHyperbolicTransform &) const = default;
};

} // namespace sarvinel
