#include "map/views/VaultMapCanvasView.h"

#include "map/views/VaultMapPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <optional>

namespace sarvinel {

namespace {

// The palette's colours of the map, each worked out once per frame: a text
// colour is checked for contrast against the palette's backgrounds, which
// for every one of tens of thousands of dots and edges took longer than
// drawing them.
class FrameColors {
public:
    explicit FrameColors(const QPalette &palette)
        : m_palette(palette)
    {
    }

    QColor operator()(const VaultMapPaint &paint)
    {
        std::optional<QColor> &base = m_colors[size_t(paint.color)];
        if (!base)
            base = VaultMapPalette::color(paint.color, m_palette);
        QColor color = *base;
        color.setAlphaF(float(color.alphaF() * paint.opacity));
        return color;
    }

private:
    const QPalette &m_palette;
    std::array<std::optional<QColor>, size_t(VaultMapColor::pinnedCard) + 1> m_colors;
};

QPen strokePen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Node dots stamped from small images, each drawn once per colour, size
// and eighth of a pixel of offset: tens of thousands of dots each frame,
// mostly of a handful of kinds, cost a copy each instead of a filled and
// an outlined ellipse. Drawn into a clear image and then laid over the
// canvas, a dot blends as if drawn in place; the eighth of a pixel moves it
// by less than the eye sees.
class DotStamps {
public:
    // The stamp of a dot whose centre lies at `offset` (in eighths) from its
    // image's anchor, `margin` pixels in from the image's corner.
    const QImage &stamp(const QColor &fill, const QPen &pen, double radius, int offsetX, int offsetY, int margin)
    {
        const Key key{fill.rgba(), pen.color().rgba(), qint64(std::llround(pen.widthF() * 64)),
            qint64(std::llround(radius * 64)), offsetX, offsetY};
        auto found = m_stamps.find(key);
        if (found != m_stamps.end())
            return *found;
        // A bound on what a long glide over a large vault can gather.
        if (m_stamps.size() > 20000)
            m_stamps.clear();
        const int side = 2 * margin + 2;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(fill);
        const double x = margin + offsetX / 8.0;
        const double y = margin + offsetY / 8.0;
        painter.drawEllipse(QRectF(x - radius, y - radius, 2 * radius, 2 * radius));
        painter.end();
        return *m_stamps.insert(key, std::move(image));
    }

private:
    struct Key {
        QRgb fill = 0;
        QRgb stroke = 0;
        qint64 width = 0;
        qint64 radius = 0;
        int offsetX = 0;
        int offsetY = 0;

        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.fill, key.stroke, key.width, key.radius, key.offsetX, key.offsetY);
    }

    QHash<Key, QImage> m_stamps;
};

DotStamps &dotStamps()
{
    static DotStamps stamps;
    return stamps;
}

class ScenePainter {
public:
    ScenePainter(QPainter &painter, const QPalette &palette)
        : m_painter(painter)
        , m_colors(palette)
    {
    }

    void operator()(const VaultMapScenePath &path)
    {
        if (path.points.size() < 2)
            return;
        usePen(path.stroke, path.lineWidth);
        useBrush(std::nullopt);
        m_painter.drawPolyline(path.points.constData(), int(path.points.size()));
    }

    void operator()(const VaultMapSceneCircle &circle)
    {
        if (m_stamps && circle.fill && circle.stroke && circle.radius <= 8) {
            stamp(circle);
            return;
        }
        const QRectF bounds(circle.center.x() - circle.radius, circle.center.y() - circle.radius,
            2 * circle.radius, 2 * circle.radius);
        // One call fills and then outlines, as two calls would.
        if (circle.stroke)
            usePen(*circle.stroke, circle.lineWidth);
        else
            usePen(std::nullopt, 0);
        useBrush(circle.fill);
        m_painter.drawEllipse(bounds);
    }

    void label(const VaultMapSceneLabel &label, const QFont &base)
    {
        QFont font = base;
        font.setPixelSize(int(label.fontSize));
        font.setWeight(label.semibold ? QFont::DemiBold : QFont::Normal);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(label.text);
        double left = label.anchorPoint.x();
        if (label.anchor == VaultMapSceneLabel::Anchor::top)
            left -= width / 2;
        else if (label.anchor == VaultMapSceneLabel::Anchor::topTrailing)
            left -= width;
        m_painter.setFont(font);
        m_painter.setPen(m_colors(VaultMapPaint{VaultMapColor::label, 1}));
        m_penSet = false;
        // The anchor is the top of the line box, so the baseline sits one
        // ascent below it.
        m_painter.drawText(QPointF(left, label.anchorPoint.y() + metrics.ascent()), label.text);
    }

    // Stamps serve where a device pixel is a canvas point and the canvas
    // lies on whole pixels, so that a stamp is copied, never resampled.
    void useStampsIfExact()
    {
        const QTransform transform = m_painter.transform();
        m_stamps = m_painter.device() && m_painter.device()->devicePixelRatio() == 1
            && transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
            && transform.dy() == std::floor(transform.dy());
    }

private:
    void stamp(const VaultMapSceneCircle &circle)
    {
        const double eighthsX = std::round(circle.center.x() * 8);
        const double eighthsY = std::round(circle.center.y() * 8);
        const double pixelX = std::floor(eighthsX / 8);
        const double pixelY = std::floor(eighthsY / 8);
        const int margin = int(std::ceil(circle.radius + circle.lineWidth / 2)) + 1;
        const QImage &image = dotStamps().stamp(m_colors(*circle.fill),
            strokePen(m_colors(*circle.stroke), circle.lineWidth), circle.radius, int(eighthsX - pixelX * 8),
            int(eighthsY - pixelY * 8), margin);
        m_painter.drawImage(QPointF(pixelX - margin, pixelY - margin), image);
    }

    // Consecutive shapes mostly share pen and brush (the tree edges, dots
    // of one kind), so the painter is told only of changes.
    void usePen(const std::optional<VaultMapPaint> &paint, double width)
    {
        const PaintKey key = keyOf(paint, width);
        if (m_penSet && key == m_pen)
            return;
        m_penSet = true;
        m_pen = key;
        if (paint)
            m_painter.setPen(strokePen(m_colors(*paint), width));
        else
            m_painter.setPen(Qt::NoPen);
    }

    void useBrush(const std::optional<VaultMapPaint> &paint)
    {
        const PaintKey key = keyOf(paint, 0);
        if (m_brushSet && key == m_brush)
            return;
        m_brushSet = true;
        m_brush = key;
        if (paint)
            m_painter.setBrush(m_colors(*paint));
        else
            m_painter.setBrush(Qt::NoBrush);
    }

    // A paint and width, or none (the colour then stays at −1).
    struct PaintKey {
        int color = -1;
        double opacity = 0;
        double width = 0;

        bool operator==(const PaintKey &) const = default;
    };

    static PaintKey keyOf(const std::optional<VaultMapPaint> &paint, double width)
    {
        if (!paint)
            return {};
        return {int(paint->color), paint->opacity, width};
    }

    QPainter &m_painter;
    FrameColors m_colors;
    bool m_stamps = false;
    bool m_penSet = false;
    PaintKey m_pen;
    bool m_brushSet = false;
    PaintKey m_brush;
};

} // namespace

VaultMapCanvasView::VaultMapCanvasView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vaultMap.canvas"));
}

void VaultMapCanvasView::setInput(VaultMapCanvasInput input)
{
    m_input = std::move(input);
    update();
}

void VaultMapCanvasView::paintEvent(QPaintEvent *)
{
    const VaultMapCanvasScene scene = buildVaultMapCanvasScene(m_input);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    ScenePainter scenePainter(painter, palette());
    scenePainter.useStampsIfExact();
    for (const VaultMapSceneShape &shape : scene.shapes)
        std::visit(scenePainter, shape);
    for (const VaultMapSceneLabel &label : scene.labels)
        scenePainter.label(label, font());
}

} // namespace sarvinel
