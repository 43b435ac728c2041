#pragma once

#include "map/views/VaultMapPixelBlend.h"

#include <QPointF>

#include <array>

namespace sarvinel {

// Draws the map's thin lines (tree edges, at most a pixel wide) as the
// painter draws pens of at most one pixel, at a fraction of its cost for
// thousands of short lines: an antialiased line one pixel wide, each step
// along its longer axis sharing the colour between the two pixels the line
// passes between. A thinner pen is the same line, fainter.
class VaultMapHairlinePen {
public:
    // `color` is premultiplied; its alpha carries the opacity and the
    // thinness of the line.
    explicit VaultMapHairlinePen(QRgb color);

    // An open polyline in pixel coordinates (a pixel's centre at +0.5).
    // Joined segments share their joint's pixel once; whatever lies outside
    // the raster is left out.
    void drawPolyline(const VaultMapRaster &raster, const QPointF *points, qsizetype count) const;

private:
    void drawSegment(const VaultMapRaster &raster, QPointF from, QPointF to) const;
    template <bool steep>
    void drawSteps(const VaultMapRaster &raster, double fromMajor, double fromMinor, double toMajor,
        double toMinor) const;
    void plot(const VaultMapRaster &raster, int x, int y, unsigned coverage) const;

    // The colour at each coverage from 0 to 255.
    std::array<QRgb, 256> m_shades{};
};

} // namespace sarvinel
