#include "map/MapTestVault.h"
#include "map/VaultMapCanvasScene.h"
#include "map/views/VaultMapCanvasView.h"
#include "map/views/VaultMapPalette.h"

#include <QAccessible>
#include <QFontMetrics>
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

// The origin, a card 1 in focus and its child 1a: the vault's name, 1 and
// 1a are labelled, the focused card's label centred below it.
VaultMapCanvasInput labelledCards(const QString &vaultName, const QString &focusedTitle, const QString &childTitle)
{
    VaultMapCanvasInput input;
    input.model = buildVaultMapDisplayModel(
        {mapCard(QStringLiteral("1"), focusedTitle), mapCard(QStringLiteral("1a"), childTitle)});
    input.diskRect = QRectF(20, 20, 360, 360);
    input.vaultName = vaultName;
    input.focusedNodeID = mapNode(QStringLiteral("1"));
    input.transform = *VaultMapHyperbolicTransform::centering(input.focusedNodeID, input.model.nodesByID);
    return input;
}

QImage painted(VaultMapCanvasView &canvas, const VaultMapCanvasInput &input)
{
    canvas.setInput(input);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class CanvasPaintingTest : public QObject {
    Q_OBJECT

private slots:
    void looksDrawnShapeByShape_data();
    void looksDrawnShapeByShape();
    void labelsDrawLineEndsAsBlanks_data();
    void labelsDrawLineEndsAsBlanks();
    void labelWiderThanTheCanvasEndsInAnEllipsis();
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

void CanvasPaintingTest::labelsDrawLineEndsAsBlanks_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return and line feed") << QStringLiteral("\r\n");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("form feed") << QStringLiteral("\u000C");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
    QTest::newRow("tab") << QStringLiteral("\t");
}

// A title or vault folder name keeps the line ends it was written with.
// A label is one line: drawn as they came, a vertical tab or a next line
// showed as a box, a line feed or a line separator as nothing, so that
// two words ran together, and a tab as a wide gap.
void CanvasPaintingTest::labelsDrawLineEndsAsBlanks()
{
    QFETCH(QString, lineEnd);
    const auto labelled = [](const QString &separator) {
        return labelledCards(QStringLiteral("Box") + separator + QStringLiteral("of cards"),
            QStringLiteral("Knots") + separator + QStringLiteral("and ropes"),
            QStringLiteral("Slow") + separator + QStringLiteral("reading"));
    };
    VaultMapCanvasView canvas;
    canvas.resize(400, 400);
    const QImage withBlanks = painted(canvas, labelled(QStringLiteral(" ").repeated(lineEnd.size())));
    QCOMPARE(painted(canvas, labelled(lineEnd)), withBlanks);

    // Assistive tools hear the title as written.
    QAccessibleInterface *map = QAccessible::queryAccessibleInterface(&canvas);
    QStringList names;
    for (int index = 0; index < map->childCount(); ++index)
        names.append(map->child(index)->text(QAccessible::Name));
    QVERIFY(names.contains(QStringLiteral("1 Knots") + lineEnd + QStringLiteral("and ropes")));
}

// A title of one long word is wider than the whole canvas: its label starts
// at the canvas's left edge and was cut at its right edge with no sign that
// more of it was left.
void CanvasPaintingTest::labelWiderThanTheCanvasEndsInAnEllipsis()
{
    const QString word = QStringLiteral("W").repeated(300);
    VaultMapCanvasView canvas;
    canvas.resize(400, 400);
    // The focused card's label: semibold, 14 pixels, its address and two
    // blanks before the title.
    QFont font = canvas.font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    const QString label = QStringLiteral("1  ") + word;
    const QString cut = QFontMetrics(font).elidedText(label, Qt::ElideRight, canvas.width());
    QVERIFY(cut.endsWith(QChar(0x2026)));
    const QImage drawn = painted(canvas, labelledCards(QStringLiteral("Box"), word, QStringLiteral("Child")));
    QCOMPARE(drawn, painted(canvas, labelledCards(QStringLiteral("Box"), cut.mid(3), QStringLiteral("Child"))));
}

QTEST_MAIN(CanvasPaintingTest)
#include "tst_canvas_painting.moc"
