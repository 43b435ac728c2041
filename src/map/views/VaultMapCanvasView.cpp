#include "map/views/VaultMapCanvasView.h"

#include "map/views/VaultMapPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace sarvinel {

namespace {

QColor paintColor(const VaultMapPaint &paint, const QPalette &palette)
{
    QColor color = VaultMapPalette::color(paint.color, palette);
    color.setAlphaF(float(color.alphaF() * paint.opacity));
    return color;
}

QPen strokePen(const VaultMapPaint &paint, double width, const QPalette &palette)
{
    QPen pen(paintColor(paint, palette), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

class ScenePainter {
public:
    ScenePainter(QPainter &painter, const QPalette &palette)
        : m_painter(painter)
        , m_palette(palette)
    {
    }

    void operator()(const VaultMapScenePath &path)
    {
        if (path.points.size() < 2)
            return;
        m_painter.setPen(strokePen(path.stroke, path.lineWidth, m_palette));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPolyline(path.points.constData(), int(path.points.size()));
    }

    void operator()(const VaultMapSceneCircle &circle)
    {
        const QRectF bounds(circle.center.x() - circle.radius, circle.center.y() - circle.radius,
            2 * circle.radius, 2 * circle.radius);
        if (circle.fill) {
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(paintColor(*circle.fill, m_palette));
            m_painter.drawEllipse(bounds);
        }
        if (circle.stroke) {
            m_painter.setPen(strokePen(*circle.stroke, circle.lineWidth, m_palette));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawEllipse(bounds);
        }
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
        m_painter.setPen(paintColor(VaultMapPaint{VaultMapColor::label, 1}, m_palette));
        // The anchor is the top of the line box, so the baseline sits one
        // ascent below it.
        m_painter.drawText(QPointF(left, label.anchorPoint.y() + metrics.ascent()), label.text);
    }

private:
    QPainter &m_painter;
    const QPalette &m_palette;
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
    for (const VaultMapSceneShape &shape : scene.shapes)
        std::visit(scenePainter, shape);
    for (const VaultMapSceneLabel &label : scene.labels)
        scenePainter.label(label, font());
}

} // namespace sarvinel
