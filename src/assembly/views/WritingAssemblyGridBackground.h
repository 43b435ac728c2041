#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>


class QPalette;

namespace sarvinel {

// The square grid of thin lines behind the cards of the canvas, drawn at
// the board's zoom over the whole content.
namespace WritingAssemblyGridBackground {

// 40 points at zoom 1, never closer than 12.
double spacing(double zoomScale);
// k × spacing for k = 0, 1, … up to and including `extent` (computed, not
// accumulated, so a line falls on the far edge only on an exact multiple).
QList<double> linePositions(double extent, double spacing);
// The lines' colour: the separator at half its opacity.
QColor lineColor(const QPalette &palette);
// The part `area` of the canvas background with the grid over it: lines
// half a point wide, antialiased, the union of all lines blended once, as
// the one path stroked once would be. Worked out here rather than stroked
// by the painter, whose raster engine hands a large stroke to worker
// threads and waits for them on every frame.
QImage image(const QColor &background, const QColor &line, QSizeF size, double zoomScale, const QRect &area,
             qreal devicePixelRatio);

// The last two images made, made again only when what they show changed: a
// frame over the same area at the same zoom (another board opened, a card
// selected) draws the grid it drew before, and so does a step of the zoom
// back to where it was.
class ImageCache final {
public:
    const QImage &image(const QColor &background, const QColor &line, QSizeF size, double zoomScale,
                        const QRect &area, qreal devicePixelRatio);

private:
    struct Inputs {
        quint64 background = 0;
        quint64 line = 0;
        QSizeF size;
        double zoomScale = 0;
        QRect area;
        qreal devicePixelRatio = 0;

        bool operator==(const Inputs &) const = default;
    };
    struct Made {
        Inputs inputs;
        QImage image;
    };
    // The latest first.
    QList<Made> m_made;
};

} // namespace WritingAssemblyGridBackground
} // namespace sarvinel
