#include "map/VaultMapFocusMotion.h"

#include <algorithm>

namespace sarvinel {

double VaultMapFocusMotion::easedProgress(double t)
{
    return std::clamp(t * t * (3 - 2 * t), 0.0, 1.0);
}

VaultMapHyperbolicTransform VaultMapFocusMotion::transformAt(double now) const
{
    double t = 1;
    if (duration > 0) {
        t = (now - startedAt) / duration;
        if (t <= 0)
            t = 0;
        t = std::min(t, 1.0);
    }
    const double s = easedProgress(t);
    if (s <= 0)
        return start;
    if (s >= 1)
        return target;
    // The step from start to target, taken a fraction of the way and
    // applied after start: at every fraction the path is hyperbolic, not a
    // straight blend of the numbers.
    const VaultMapHyperbolicTransform relative = target.composed(start.inverted());
    return relative.interpolatedFromIdentity(s).composed(start);
}

bool VaultMapFocusMotion::isMovingAt(double now) const
{
    if (!(duration > 0))
        return false;
    return (now - startedAt) / duration < 1;
}

VaultMapPresentedFrame presentedVaultMapFrame(const std::optional<VaultMapFocusMotion> &motion,
    const VaultMapHyperbolicTransform &settledTransform, double now)
{
    if (!motion)
        return {settledTransform, false, {}};
    return {motion->transformAt(now), motion->isMovingAt(now), {}};
}

} // namespace sarvinel
