/*
 * Computes the canvas grid pixel by pixel. The line positions along each axis become one coverage
 * value per pixel column and one per pixel row, and image() combines the two to blend the line
 * colour over the background. ImageCache stands in front of image() and keeps its results by their
 * inputs.
 */
#include "assembly/views/WritingAssemblyGridBackground.h"

#include "ui/RailPalette.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace sarvinel::WritingAssemblyGridBackground {

double spacing(double zoomScale)
{
    // The floor takes over below zoom 0.3: at 0.25 the product is 10, so 12 is used.
    return std::max(40 * zoomScale, 12.0);
}

QList<double> linePositions(double extent, double spacing)
{
    QList<double> positions;
    // The spacing must be above zero, or the positions would never pass a non-negative extent and
    // the loop would not end. Extent 100 at spacing 40 gives 0, 40 and 80.
    for (qint64 k = 0;; ++k) {
        const double position = double(k) * spacing;
        if (position > extent)
            break;
        positions.append(position);
    }
    return positions;
}

QColor lineColor(const QPalette &palette)
{
    return RailPalette::separatorColorWithOpacity(palette, 0.5);
}

namespace {

// How much of each device pixel along one axis the lines across it cover
// (0 to 1): a line at p covers p − ¼ to p + ¼ points.
QList<double> lineCoverage(double extent, double step, double areaStart, int pixels, qreal ratio)
{
    QList<double> coverage(pixels, 0.0);
    constexpr double halfWidth = 0.25;
    for (const double position : linePositions(extent, step)) {
        // Both edges are in device pixels from the start of the area. With ratio 2 and area start
        // 0, a line at 40 runs from 79.5 to 80.5 and gives pixels 79 and 80 half coverage each.
        const double from = (position - halfWidth - areaStart) * ratio;
        const double to = (position + halfWidth - areaStart) * ratio;
        if (to <= 0 || from >= pixels)
            continue;
        for (int pixel = std::max(0, int(std::floor(from))); pixel < std::min(pixels, int(std::ceil(to))); ++pixel)
            coverage[pixel] += std::min(to, pixel + 1.0) - std::max(from, double(pixel));
    }
    // Lines that share a pixel add up, and a share above 1 would push the blend past the line
    // colour.
    for (double &part : coverage)
        part = std::min(part, 1.0);
    return coverage;
}

QRgb blended(const QColor &background, const QColor &line, double alpha)
{
    // Adding 0.5 before the cut to int rounds to the nearest value.
    const auto channel = [alpha](int under, int over) { return int(under + (over - under) * alpha + 0.5); };
    return qRgb(channel(background.red(), line.red()), channel(background.green(), line.green()),
                channel(background.blue(), line.blue()));
}

} // namespace

QImage image(const QColor &background, const QColor &line, QSizeF size, double zoomScale, const QRect &area,
             qreal devicePixelRatio)
{
    const QSize pixels = (QSizeF(area.size()) * devicePixelRatio).toSize();
    QImage picture(pixels, QImage::Format_RGB32);
    picture.setDevicePixelRatio(devicePixelRatio);
    if (pixels.isEmpty())
        return picture;
    const double step = spacing(zoomScale);
    const QList<double> columns = lineCoverage(size.width(), step, area.left(), pixels.width(), devicePixelRatio);
    const QList<double> rows = lineCoverage(size.height(), step, area.top(), pixels.height(), devicePixelRatio);
    const double lineAlpha = line.alphaF();
    // A pixel under a vertical and a horizontal line is covered by their
    // union, once: the lines blend as one shape, never darker where they
    // cross.
    QList<QRgb> plainRow(pixels.width());
    // Rows that no horizontal line touches all look the same, so that row is blended once and
    // copied below.
    for (int x = 0; x < pixels.width(); ++x)
        plainRow[x] = blended(background, line, lineAlpha * columns.at(x));
    for (int y = 0; y < pixels.height(); ++y) {
        auto *target = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const double across = rows.at(y);
        // An exact comparison works because untouched rows still hold the 0.0 they were filled
        // with.
        if (across == 0) {
            std::copy(plainRow.cbegin(), plainRow.cend(), target);
            continue;
        }
        for (int x = 0; x < pixels.width(); ++x) {
            const double down = columns.at(x);
            // Where both coverages are 0.25 this gives 0.4375, not 0.5.
            target[x] = blended(background, line, lineAlpha * (down + across - down * across));
        }
    }
    return picture;
}

// The returned reference points into the list, so the next call may change or remove what it
// refers to.
const QImage &ImageCache::image(const QColor &background, const QColor &line, QSizeF size, double zoomScale,
                                const QRect &area, qreal devicePixelRatio)
{
    const Inputs inputs{quint64(background.rgba64()), quint64(line.rgba64()), size, zoomScale, area, devicePixelRatio};
    for (qsizetype index = 0; index < m_made.size(); ++index) {
        if (m_made.at(index).inputs == inputs) {
            // Moving a hit to the front leaves the least recently used image last, which is the
            // one dropped to make room.
            m_made.move(index, 0);
            return m_made.first().image;
        }
    }
    if (m_made.size() >= 2)
        m_made.removeLast();
    m_made.prepend({inputs, WritingAssemblyGridBackground::image(background, line, size, zoomScale, area, devicePixelRatio)});
    return m_made.first().image;
}

} // namespace sarvinel::WritingAssemblyGridBackground
