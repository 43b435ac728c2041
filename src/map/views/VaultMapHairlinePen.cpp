#include "map/views/VaultMapHairlinePen.h"

#include <cmath>

namespace sarvinel {

namespace {

// Keeps the part of the segment inside `[low, high]` on both axes
// (Liang–Barsky); false when nothing of it is inside or a coordinate is not
// a number.
bool clipHairlineSegment(QPointF &from, QPointF &to, double low, double highX, double highY)
{
    if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y()))
        return false;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    double enter = 0;
    double leave = 1;
    const auto keep = [&](double denominator, double numerator) {
        if (denominator == 0)
            return numerator >= 0;
        const double t = numerator / denominator;
        if (denominator < 0) {
            if (t > leave)
                return false;
            enter = std::max(enter, t);
        } else {
            if (t < enter)
                return false;
            leave = std::min(leave, t);
        }
        return true;
    };
    if (!keep(-dx, from.x() - low) || !keep(dx, highX - from.x()) || !keep(-dy, from.y() - low)
        || !keep(dy, highY - from.y()))
        return false;
    const QPointF start = from;
    if (leave < 1)
        to = QPointF(start.x() + leave * dx, start.y() + leave * dy);
    if (enter > 0)
        from = QPointF(start.x() + enter * dx, start.y() + enter * dy);
    return true;
}

} // namespace

VaultMapHairlinePen::VaultMapHairlinePen(QRgb color)
{
    for (unsigned coverage = 0; coverage < 256; ++coverage)
        m_shades[coverage] = VaultMapPixelBlend::scaled(color, coverage);
}

void VaultMapHairlinePen::drawPolyline(const VaultMapRaster &raster, const QPointF *points, qsizetype count) const
{
    for (qsizetype i = 1; i < count; ++i)
        drawSegment(raster, points[i - 1], points[i]);
}

void VaultMapHairlinePen::plot(const VaultMapRaster &raster, int x, int y, unsigned coverage) const
{
    if (coverage == 0 || unsigned(x) >= unsigned(raster.width) || unsigned(y) >= unsigned(raster.height))
        return;
    QRgb &pixel = raster.row(y)[x];
    pixel = VaultMapPixelBlend::over(m_shades[coverage], pixel);
}

void VaultMapHairlinePen::drawSegment(const VaultMapRaster &raster, QPointF from, QPointF to) const
{
    // A pixel's margin around the raster, so that a line along its border
    // still shares its colour with the pixels inside.
    if (!clipHairlineSegment(from, to, -2, raster.width + 2.0, raster.height + 2.0))
        return;
    if (std::abs(to.x() - from.x()) >= std::abs(to.y() - from.y()))
        drawSteps<false>(raster, from.x(), from.y(), to.x(), to.y());
    else
        drawSteps<true>(raster, from.y(), from.x(), to.y(), to.x());
}

// Steps along the major axis from pixel centre to pixel centre, from the
// first centre at or after the start up to but not including the first at
// or after the end: the next segment of a polyline starts there.
template <bool steep>
void VaultMapHairlinePen::drawSteps(
    const VaultMapRaster &raster, double fromMajor, double fromMinor, double toMajor, double toMinor) const
{
    const double span = toMajor - fromMajor;
    if (span == 0)
        return;
    const double slope = (toMinor - fromMinor) / span;
    const int direction = span > 0 ? 1 : -1;
    const int first = span > 0 ? int(std::ceil(fromMajor - 0.5)) : int(std::floor(fromMajor - 0.5));
    const int end = span > 0 ? int(std::ceil(toMajor - 0.5)) : int(std::floor(toMajor - 0.5));
    if (first == end)
        return;
    // The minor coordinate, less half a pixel, in 16.16 fixed point: its
    // whole part is the nearer pixel before the line, its fraction the share
    // of the one after.
    const double startMinor = fromMinor + (first + 0.5 - fromMajor) * slope - 0.5;
    qint64 minor = std::llround(startMinor * 65536);
    const qint64 step = std::llround(slope * direction * 65536);
    for (int major = first; major != end; major += direction, minor += step) {
        const int before = int(minor >> 16);
        const unsigned after = unsigned((minor >> 8) & 0xff);
        if constexpr (steep) {
            plot(raster, before, major, 255 - after);
            plot(raster, before + 1, major, after);
        } else {
            plot(raster, major, before, 255 - after);
            plot(raster, major, before + 1, after);
        }
    }
}

} // namespace sarvinel
