#pragma once

#include "map/VaultMapDisplayModel.h"
#include "map/VaultMapHyperbolicTransform.h"

#include <optional>

namespace sarvinel {

// An animated change of the map's focus: the disk glides from `start` to
// `target` along the hyperbolic path between them, easing in and out.
// Times are seconds on one monotonic clock.
struct VaultMapFocusMotion {
    // How long every focus change of the map glides.
    static constexpr double standardDuration = 0.42;

    VaultMapHyperbolicTransform start;
    VaultMapHyperbolicTransform target;
    double startedAt = 0;
    double duration = standardDuration;

    // The ease applied to the linear progress t in [0, 1]: t²(3 − 2t).
    static double easedProgress(double t);

    // The transform shown at `now`: `start` before the motion begins,
    // `target` once it is over (at once when the duration is not positive).
    VaultMapHyperbolicTransform transformAt(double now) const;
    // Until the motion's time is over, the map counts as moving, also
    // before it has begun; a motion without duration never moves.
    bool isMovingAt(double now) const;

    bool operator==(const VaultMapFocusMotion &) const = default;
};

// What one frame of the map shows: `transform` takes points seen from the
// anchor node to the disk.
struct VaultMapPresentedFrame {
    VaultMapHyperbolicTransform transform;
    bool isMoving = false;
    VaultMapDisplayNodeID anchorNodeID;

    bool operator==(const VaultMapPresentedFrame &) const = default;
};

// The frame at `now`: the motion's, while one exists, else the settled
// transform at rest.
VaultMapPresentedFrame presentedVaultMapFrame(const std::optional<VaultMapFocusMotion> &motion,
    const VaultMapHyperbolicTransform &settledTransform, double now);

} // namespace sarvinel
