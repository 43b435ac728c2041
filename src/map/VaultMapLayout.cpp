#include "map/VaultMapLayout.h"

#include "map/VaultMapHyperbolicTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sarvinel {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double fullCircle = 2 * pi;
// Base positions stay just inside the rim.
constexpr double positionLimit = 0.999999;
// A span at least this wide is the full circle (2π − 10⁻⁶).
constexpr double fullCircleWithin = 6.283184307179586;

double weight(const VaultMapDisplayNodeID &key, const VaultMapChildren &children, const VaultMapLeafCounts &leafCounts)
{
    const auto list = children.constFind(key);
    if (list == children.cend() || list->isEmpty())
        return 1;
    return std::max(std::sqrt(leafCounts.value(key, 1)), 1.0);
}

// The children's wedges, sharing [start, start + span) by weight.
QList<VaultMapHyperbolicWedge> childWedges(const QList<VaultMapDisplayNodeID> &keys, double start, double span,
    const VaultMapChildren &children, const VaultMapLeafCounts &leafCounts)
{
    std::vector<double> weights;
    weights.reserve(size_t(keys.size()));
    double total = 0;
    for (const VaultMapDisplayNodeID &key : keys) {
        weights.push_back(weight(key, children, leafCounts));
        total += weights.back();
    }
    total = std::max(total, 1.0);
    QList<VaultMapHyperbolicWedge> wedges;
    wedges.reserve(keys.size());
    double cursor = start;
    for (const double w : weights) {
        const double end = cursor + w * span / total;
        wedges.append({cursor, end, 0});
        cursor = end;
    }
    return wedges;
}

// One node still to be placed, with what its parent handed down.
struct PendingNode {
    VaultMapDisplayNodeID key;
    qint64 depth = 0;
    VaultMapComplex parentPoint;
    VaultMapHyperbolicWedge wedge;
    double step = 0;
};

} // namespace

double normalizedVaultMapSpan(double span)
{
    while (span <= 0)
        span += fullCircle;
    while (span > fullCircle)
        span -= fullCircle;
    return span;
}

VaultMapLeafCounts vaultMapLeafCounts(const VaultMapChildren &children)
{
    VaultMapLeafCounts counts;
    counts.reserve(children.size() * 2);
    // A post-order walk with a stack of its own rather than recursion, so a
    // long chain of cards cannot run out of stack.
    struct Visit {
        VaultMapDisplayNodeID key;
        bool expanded = false;
    };
    std::vector<Visit> stack;
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        stack.push_back({it.key(), false});
        while (!stack.empty()) {
            Visit &visit = stack.back();
            if (counts.contains(visit.key)) {
                stack.pop_back();
                continue;
            }
            const auto list = children.constFind(visit.key);
            if (list == children.cend() || list->isEmpty()) {
                counts.insert(visit.key, 1);
                stack.pop_back();
                continue;
            }
            if (!visit.expanded) {
                visit.expanded = true;
                for (auto child = list->crbegin(); child != list->crend(); ++child) {
                    if (!counts.contains(*child))
                        stack.push_back({*child, false});
                }
                continue;
            }
            double sum = 0;
            for (const VaultMapDisplayNodeID &child : *list)
                sum += counts.value(child, 1);
            counts.insert(visit.key, std::max(sum, 1.0));
            stack.pop_back();
        }
    }
    return counts;
}

double vaultMapSiblingGap(const QList<VaultMapHyperbolicWedge> &wedges, double span)
{
    if (wedges.size() < 2) {
        const double g = std::min(span * 0.45, pi / 2);
        return g < 0.22 ? 0.22 : g;
    }
    std::vector<double> middles;
    middles.reserve(size_t(wedges.size()));
    for (const VaultMapHyperbolicWedge &wedge : wedges)
        middles.push_back(wedge.startAngle + normalizedVaultMapSpan(wedge.endAngle - wedge.startAngle) / 2);
    std::sort(middles.begin(), middles.end());
    double g = middles[1] - middles[0];
    for (size_t i = 2; i < middles.size(); ++i)
        g = std::min(g, middles[i] - middles[i - 1]);
    if (span >= fullCircleWithin)
        g = std::min(g, middles.front() + fullCircle - middles.back());
    return g >= 0.01 ? g : 0.01;
}

double vaultMapRadialStep(qsizetype count, double gap)
{
    const double c = 1 - std::cos(std::max(gap, 0.01));
    double d = gap < pi ? c : 2;
    d = std::max(d, 1e-5);
    // cosh(1.18) − 1: neighbours at distance s from their parent and `gap`
    // apart are then 1.18 apart.
    double s = std::asinh(std::sqrt(0.7808264707454009 / d));
    s = std::max(s, count == 1 ? 1.25 : 0.92);
    return std::min(s, 4.2);
}

VaultMapPlacements layoutVaultMapTree(const QList<VaultMapDisplayNodeID> &roots, const VaultMapChildren &children,
    const VaultMapLeafCounts &leafCounts, const VaultMapDisplayNodeID &origin)
{
    VaultMapPlacements placements;
    placements.reserve(leafCounts.size() + 1);
    placements.insert(origin, VaultMapPlacement{});
    if (roots.isEmpty())
        return placements;
    // The first root starts straight up on screen (y grows downwards).
    const QList<VaultMapHyperbolicWedge> wedges = childWedges(roots, -pi / 2, fullCircle, children, leafCounts);
    const double step = vaultMapRadialStep(roots.size(), vaultMapSiblingGap(wedges, fullCircle));
    for (qsizetype i = 0; i < roots.size(); ++i)
        layoutVaultMapSubtree(roots.at(i), 1, VaultMapComplex{}, wedges.at(i), step, children, leafCounts, placements);
    return placements;
}

void layoutVaultMapSubtree(const VaultMapDisplayNodeID &key, qint64 depth, VaultMapComplex parentPoint,
    const VaultMapHyperbolicWedge &wedge, double step, const VaultMapChildren &children,
    const VaultMapLeafCounts &leafCounts, VaultMapPlacements &placements)
{
    // Each node depends only on what its parent hands down, so a stack of
    // pending nodes places them in the same order recursion would, without
    // its depth limit.
    std::vector<PendingNode> pending{{key, depth, parentPoint, wedge, step}};
    while (!pending.empty()) {
        const PendingNode node = std::move(pending.back());
        pending.pop_back();

        double r = std::tanh((node.wedge.radialOffset + node.step) / 2);
        if (!(r < 0.9992))
            r = 0.9992;
        const double span = normalizedVaultMapSpan(node.wedge.endAngle - node.wedge.startAngle);
        const double mid = node.wedge.startAngle + span / 2;
        // The node as seen from its parent, and in the disk.
        const VaultMapComplex z{r * std::cos(mid), r * std::sin(mid)};
        const VaultMapComplex c = z.translated(node.parentPoint);
        // Translating by the parent's point after translating by z is one
        // translation to c and a turn: the node's frame is the parent's
        // moved by z and turned back by that turn, d / conj(d).
        const VaultMapComplex d = VaultMapComplex{1, 0} + node.parentPoint.conjugate() * z;
        const VaultMapComplex turn = (d * d) * (1 / d.squaredModulus());
        placements.insert(node.key, VaultMapPlacement{c.clampedToModulus(positionLimit).toPoint(), {z, turn}});

        const auto list = children.constFind(node.key);
        if (list == children.cend() || list->isEmpty())
            continue;

        // The parent's wedge carried into the node's own frame: the sector
        // it fills when the node is moved to the centre, seen from the node
        // (translated by −z) and turned into its frame. Both tests sit on
        // rounding edges for a full circle, which a translation keeps whole.
        const double a1 = VaultMapComplex::unit(node.wedge.startAngle).translated(VaultMapComplex{}).argument();
        double a2 = VaultMapComplex::unit(node.wedge.endAngle).translated(VaultMapComplex{}).argument();
        if (a2 <= a1)
            a2 += fullCircle;
        const double frameTurn = -turn.argument();
        const double b1 = VaultMapComplex::unit(a1).translated(-z).argument() + frameTurn;
        double b2 = VaultMapComplex::unit(a2).translated(-z).argument() + frameTurn;
        if (b2 <= b1)
            b2 += fullCircle;

        const double sector = span >= fullCircleWithin ? fullCircle : normalizedVaultMapSpan(b2 - b1);
        const QList<VaultMapHyperbolicWedge> wedges = childWedges(*list, b1, sector, children, leafCounts);
        const double childStep = vaultMapRadialStep(list->size(), vaultMapSiblingGap(wedges, sector));
        for (qsizetype i = list->size() - 1; i >= 0; --i)
            pending.push_back({list->at(i), node.depth + 1, c, wedges.at(i), childStep});
    }
}

} // namespace sarvinel
