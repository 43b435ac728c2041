#include "map/VaultMapCanvasScene.h"
#include "map/views/VaultMapCanvasView.h"
#include "map/views/VaultMapPalette.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace sarvinel;

// The canvas stamps small dots from cached images instead of drawing each
// one: the picture must stay the one the dots draw themselves.

namespace {

// The origin and sixty cards at scattered, fractional spots, every fifth a
// hub; in motion, so that no label is drawn.
VaultMapCanvasInput scatteredDots()
{
    VaultMapCanvasInput input;
    VaultMapDisplayNode origin;
    input.model.nodes.append(origin);
    for (int i = 0; i < 60; ++i) {
        VaultMapDisplayNode node;
        node.id = VaultMapDisplayNodeID::placed(QString::number(i));
        node.isHub = i % 5 == 0;
        node.parentID = origin.id;
        node.basePosition = QPointF(0.013 * i * std::cos(i * 2.4), 0.013 * i * std::sin(i * 2.4));
        input.model.nodes.append(node);
    }
    for (const VaultMapDisplayNode &node : std::as_const(input.model.nodes))
        input.model.nodesByID.insert(node.id, node);
    input.diskRect = QRectF(10.3, 10.3, 200, 200);
    input.focusedNodeID = VaultMapDisplayNodeID::placed(QStringLiteral("7"));
    input.isMoving = true;
    return input;
}

// The scene drawn shape by shape with ellipses and polylines.
QImage drawnShapeByShape(const VaultMapCanvasScene &scene, QSize size, const QPalette &palette)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto color = [&](const VaultMapPaint &paint) {
        QColor color = VaultMapPalette::color(paint.color, palette);
        color.setAlphaF(float(color.alphaF() * paint.opacity));
        return color;
    };
    for (const VaultMapSceneShape &shape : scene.shapes) {
        const auto *circle = std::get_if<VaultMapSceneCircle>(&shape);
        if (!circle)
            continue;
        QPen pen(circle->stroke ? color(*circle->stroke) : QColor(Qt::transparent), circle->lineWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(circle->stroke ? pen : QPen(Qt::NoPen));
        painter.setBrush(circle->fill ? QBrush(color(*circle->fill)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QRectF(circle->center.x() - circle->radius, circle->center.y() - circle->radius,
            2 * circle->radius, 2 * circle->radius));
    }
    return image;
}

} // namespace

class CanvasPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void stampedDotsLookDrawn();
};

void CanvasPaintingTest::stampedDotsLookDrawn()
{
    VaultMapCanvasInput input = scatteredDots();
    // Without edges: only the circles are compared.
    input.model.edges.clear();
    VaultMapCanvasView canvas;
    canvas.resize(220, 220);
    canvas.setInput(input);
    QImage stamped(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    stamped.fill(Qt::white);
    canvas.render(&stamped, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage drawn = drawnShapeByShape(buildVaultMapCanvasScene(input), canvas.size(), canvas.palette());

    // Stamps sit within an eighth of a pixel of the dot: edge pixels differ
    // a little, none by much, and most not at all.
    int largest = 0;
    qint64 total = 0;
    for (int y = 0; y < stamped.height(); ++y) {
        for (int x = 0; x < stamped.width(); ++x) {
            const QRgb a = stamped.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b))});
            largest = std::max(largest, difference);
            total += difference;
        }
    }
    QVERIFY2(largest <= 48, qPrintable(QString::number(largest)));
    QVERIFY2(double(total) / (stamped.width() * stamped.height()) < 0.5, qPrintable(QString::number(total)));
}

QTEST_MAIN(CanvasPaintingTest)
#include "tst_canvas_painting.moc"
