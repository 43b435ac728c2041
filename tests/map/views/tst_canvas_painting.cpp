#include "map/MapTestVault.h"
#include "map/VaultMapCanvasScene.h"
#include "map/views/VaultMapCanvasView.h"
#include "map/views/VaultMapPalette.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace sarvinel;
using namespace sarvinel::testing;

// The canvas draws its hair lines and small dots straight into an image's
// pixels (dots from cached stamps, a run of equal dots as one stamp of the
// run's copies) instead of asking the painter for each shape: the picture
// must stay the one the painter draws shape by shape.

namespace {

VaultMapDisplayModel withIndexes(VaultMapDisplayModel model)
{
    for (const VaultMapDisplayNode &node : std::as_const(model.nodes))
        model.nodesByID.insert(node.id, node);
    model.indexesByID = vaultMapNodeIndexes(model.nodes);
    model.parentIndexes = vaultMapParentIndexes(model.nodes, model.indexesByID);
    return model;
}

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
    input.model = withIndexes(input.model);
    input.diskRect = QRectF(10.3, 10.3, 200, 200);
    input.focusedNodeID = VaultMapDisplayNodeID::placed(QStringLiteral("7"));
    input.isMoving = true;
    return input;
}

// Three stacks as far subtrees gather them at the rim: forty equal dots a
// thousandth of a pixel apart (so the scene keeps them all), forty hubs
// on another spot, then a dot between the stacks.
VaultMapCanvasInput stackedDots()
{
    VaultMapCanvasInput input = scatteredDots();
    input.model.nodes.resize(1);
    const auto add = [&](const QString &name, QPointF position, bool hub) {
        VaultMapDisplayNode node;
        node.id = VaultMapDisplayNodeID::placed(name);
        node.isHub = hub;
        node.parentID = input.model.nodes.first().id;
        node.basePosition = position;
        input.model.nodes.append(node);
    };
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("s%1").arg(i), QPointF(0.6137 + i * 1e-5, 0.3011), false);
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("h%1").arg(i), QPointF(-0.4519, 0.5523), true);
    add(QStringLiteral("between"), QPointF(0.1, 0.4), false);
    input.model = withIndexes(input.model);
    input.focusedNodeID = VaultMapDisplayNodeID::origin();
    return input;
}

// The small box of cards with its tree edges and link overlay, on a disk
// large enough for long arcs.
VaultMapCanvasInput treeEdges()
{
    VaultMapCanvasInput input;
    input.model = buildVaultMapDisplayModel(mapTestCards());
    input.diskRect = QRectF(20, 20, 360, 360);
    input.focusedNodeID = mapNode(QStringLiteral("1a"));
    input.transform = *VaultMapHyperbolicTransform::centering(input.focusedNodeID, input.model.nodesByID);
    input.visibleLinkNodeID = input.focusedNodeID;
    input.showsOutboundLinks = true;
    input.showsInboundLinks = true;
    // In motion: edges and link lines are all hair lines, and no label is
    // drawn.
    input.isMoving = true;
    return input;
}

// The scene drawn shape by shape with polylines and ellipses.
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
        if (const auto *path = std::get_if<VaultMapScenePath>(&shape)) {
            QPen pen(color(path->stroke), path->lineWidth);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(path->points.constData(), int(path->points.size()));
            continue;
        }
        const auto &circle = std::get<VaultMapSceneCircle>(shape);
        QPen pen(circle.stroke ? color(*circle.stroke) : QColor(Qt::transparent), circle.lineWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(circle.stroke ? pen : QPen(Qt::NoPen));
        painter.setBrush(circle.fill ? QBrush(color(*circle.fill)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QRectF(circle.center.x() - circle.radius, circle.center.y() - circle.radius,
            2 * circle.radius, 2 * circle.radius));
    }
    return image;
}

} // namespace

class CanvasPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void looksDrawnShapeByShape_data();
    void looksDrawnShapeByShape();
};

void CanvasPaintingTest::looksDrawnShapeByShape_data()
{
    QTest::addColumn<VaultMapCanvasInput>("input");
    QTest::addColumn<QSize>("size");
    // The mean difference of a drawn pixel: stamps sit within an eighth of
    // a pixel of the dot, so dots alone differ most.
    QTest::addColumn<double>("meanLimit");
    QTest::newRow("scattered dots") << scatteredDots() << QSize(220, 220) << 3.0;
    QTest::newRow("stacked dots") << stackedDots() << QSize(220, 220) << 1.0;
    QTest::newRow("tree edges and links while moving") << treeEdges() << QSize(400, 400) << 1.0;
}

void CanvasPaintingTest::looksDrawnShapeByShape()
{
    QFETCH(VaultMapCanvasInput, input);
    QFETCH(QSize, size);
    QFETCH(double, meanLimit);
    VaultMapCanvasView canvas;
    canvas.resize(size);
    canvas.setInput(input);
    QImage painted(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    canvas.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage drawn = drawnShapeByShape(buildVaultMapCanvasScene(input), canvas.size(), canvas.palette());

    // Edge pixels differ a little, none by much, and most not at all.
    int largest = 0;
    qint64 total = 0;
    qint64 marked = 0;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            const QRgb a = painted.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b))});
            largest = std::max(largest, difference);
            total += difference;
            marked += b != qRgb(255, 255, 255);
        }
    }
    // Something was drawn at all, and drawn alike.
    QVERIFY(marked > 500);
    QVERIFY2(largest <= 48, qPrintable(QString::number(largest)));
    QVERIFY2(double(total) / double(marked) < meanLimit, qPrintable(QString::number(double(total) / double(marked))));
}

QTEST_MAIN(CanvasPaintingTest)
#include "tst_canvas_painting.moc"
