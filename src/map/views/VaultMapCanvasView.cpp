#include "map/views/VaultMapCanvasView.h"

#include "map/views/VaultMapCanvasAccessible.h"
#include "map/views/VaultMapHairlinePen.h"
#include "map/views/VaultMapPalette.h"
#include "ui/OneLineText.h"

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

// Paints a scene's shapes and labels with a painter; given the raster under
// that painter, draws the many small shapes (hair lines, dots) straight
// into its pixels.
class ScenePainter {
public:
    ScenePainter(QPainter &painter, const QPalette &palette, const VaultMapRaster *raster, VaultMapDotStamps *stamps)
        : m_painter(painter)
        , m_colors(palette)
        , m_raster(raster)
        , m_stamps(stamps)
    {
    }

    void operator()(const VaultMapScenePath &path)
    {
        if (path.points.size() < 2)
            return;
        flushDots();
        if (m_raster && path.lineWidth <= 1) {
            hairlinePen(path.stroke, path.lineWidth).drawPolyline(*m_raster, path.points.constData(), path.points.size());
            return;
        }
        usePen(path.stroke, path.lineWidth);
        useBrush(std::nullopt);
        m_painter.drawPolyline(path.points.constData(), int(path.points.size()));
    }

    void operator()(const VaultMapSceneCircle &circle)
    {
        if (m_raster && circle.fill && circle.stroke && circle.radius <= 8) {
            m_stamps->stamp(*m_raster, circle.center, circle.radius, m_colors(*circle.fill), m_colors(*circle.stroke),
                circle.lineWidth);
            return;
        }
        flushDots();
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
        flushDots();
        QFont font = base;
        font.setPixelSize(int(label.fontSize));
        font.setWeight(label.semibold ? QFont::DemiBold : QFont::Normal);
        const QFontMetricsF metrics(font);
        // A label is one line: a title's line ends and tabs are drawn as the
        // blanks they stand for, not as boxes or nothing, and a label wider
        // than the canvas ends in "…" rather than at the canvas's edge.
        const int canvasWidth = m_painter.window().width();
        const QString text = elidedOneLine(QFontMetrics(font), label.text, canvasWidth);
        const double left = label.left(metrics.horizontalAdvance(text), canvasWidth);
        m_painter.setFont(font);
        m_painter.setPen(m_colors(VaultMapPaint{VaultMapColor::label, 1}));
        m_penSet = false;
        // The anchor is the top of the line box, so the baseline sits one
        // ascent below it.
        m_painter.drawText(QPointF(left, label.anchorPoint.y() + metrics.ascent()), text);
    }

    // Lays the dots that wait for the rest of their run.
    void flushDots()
    {
        if (m_raster)
            m_stamps->flush(*m_raster);
    }

private:
    // A pen of at most a pixel draws a one-pixel line, fainter by its
    // width, as the painter's own fast path for such pens does.
    const VaultMapHairlinePen &hairlinePen(const VaultMapPaint &paint, double width)
    {
        const PaintKey key = keyOf(paint, width);
        if (!m_hairline || !(m_hairlineKey == key)) {
            QColor color = m_colors(paint);
            color.setAlphaF(float(color.alphaF() * std::max(width, 0.0)));
            m_hairline.emplace(qPremultiply(color.rgba()));
            m_hairlineKey = key;
        }
        return *m_hairline;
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
    const VaultMapRaster *m_raster = nullptr;
    VaultMapDotStamps *m_stamps = nullptr;
    bool m_penSet = false;
    PaintKey m_pen;
    bool m_brushSet = false;
    PaintKey m_brush;
    std::optional<VaultMapHairlinePen> m_hairline;
    PaintKey m_hairlineKey;
};

// Where a device pixel is a canvas point and the canvas lies on whole
// pixels, the frame drawn into an image of the canvas's size is copied, never
// resampled.
bool copiesExactly(const QPainter &painter)
{
    const QTransform transform = painter.transform();
    return painter.device() && painter.device()->devicePixelRatio() == 1 && transform.type() <= QTransform::TxTranslate
        && transform.dx() == std::floor(transform.dx()) && transform.dy() == std::floor(transform.dy());
}

void paintMapScene(const VaultMapCanvasScene &scene, ScenePainter &scenePainter, const QFont &font)
{
    for (const VaultMapSceneShape &shape : scene.shapes)
        std::visit(scenePainter, shape);
    for (const VaultMapSceneLabel &label : scene.labels)
        scenePainter.label(label, font);
    scenePainter.flushDots();
}

void setMapRenderHints(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace

VaultMapCanvasView::VaultMapCanvasView(QWidget *parent)
    : QWidget(parent)
{
    // Before anything tells assistive tools about the map: the first
    // question makes its interface, which is kept.
    VaultMapCanvasAccessible::install();
    setObjectName(QStringLiteral("vaultMap.canvas"));
}

void VaultMapCanvasView::setInput(VaultMapCanvasInput input)
{
    // Every frame of a glide comes here: only a new focus tells the tools.
    const bool newFocus = !(input.focusedNodeID == m_input.focusedNodeID)
        || input.model.nodes.size() != m_input.model.nodes.size();
    m_input = std::move(input);
    update();
    if (newFocus)
        VaultMapCanvasAccessible::focusChanged(this);
}

void VaultMapCanvasView::paintEvent(QPaintEvent *)
{
    const VaultMapCanvasScene scene = buildVaultMapCanvasScene(m_input);
    QPainter painter(this);
    if (!copiesExactly(painter)) {
        m_frame = QImage();
        setMapRenderHints(painter);
        ScenePainter scenePainter(painter, palette(), nullptr, nullptr);
        paintMapScene(scene, scenePainter, font());
        return;
    }
    // Drawn into an image first, whose pixels the hair lines and dots are
    // drawn into directly, then laid over the canvas in one go.
    if (m_frame.size() != size())
        m_frame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_frame.fill(Qt::transparent);
    const VaultMapRaster raster{m_frame.bits(), m_frame.bytesPerLine(), m_frame.width(), m_frame.height()};
    {
        QPainter framePainter(&m_frame);
        setMapRenderHints(framePainter);
        ScenePainter scenePainter(framePainter, palette(), &raster, &m_dotStamps);
        paintMapScene(scene, scenePainter, font());
    }
    painter.drawImage(QPoint(0, 0), m_frame);
}

} // namespace sarvinel
