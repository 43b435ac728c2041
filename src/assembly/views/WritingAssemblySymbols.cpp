/*
 * Paints line icons by name with QPainter, without image files. For each of two pixel ratios, icon
 * prepares a transparent pixmap, a scale and a pen, and draw picks the strokes in 16-unit
 * coordinates, so a shape is written once for all sizes. The apply functions put the result on a
 * button or an action. The colour is fixed when the icon is painted, so a changed palette shows
 * only after another apply.
 */
#include "assembly/views/WritingAssemblySymbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sarvinel::WritingAssemblySymbols {

namespace {

// Draws the symbol in a 16 by 16 box.
void draw(QPainter &p, const QString &name)
{
    // A name that matches no branch draws nothing, which leaves the icon transparent.
    if (name == QLatin1String("plus")) {
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    } else if (name == QLatin1String("pencil")) {
        QPainterPath path;
        path.moveTo(3, 13);
        path.lineTo(4, 10);
        path.lineTo(11, 3);
        path.lineTo(13, 5);
        path.lineTo(6, 12);
        path.closeSubpath();
        p.drawPath(path);
    } else if (name == QLatin1String("trash")) {
        p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 2.5));
        p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
        p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 4.5));
        p.drawRoundedRect(QRectF(4.5, 4.5, 7, 9), 1, 1);
    } else if (name == QLatin1String("square.and.arrow.up")) {
        p.drawLine(QPointF(8, 2), QPointF(8, 10));
        p.drawLine(QPointF(5, 5), QPointF(8, 2));
        p.drawLine(QPointF(11, 5), QPointF(8, 2));
        p.drawPolyline(QPolygonF{QPointF(6, 7), QPointF(3.5, 7), QPointF(3.5, 14), QPointF(12.5, 14),
                                 QPointF(12.5, 7), QPointF(10, 7)});
    } else if (name == QLatin1String("sidebar.right")) {
        p.drawRoundedRect(QRectF(2, 3, 12, 10), 1.5, 1.5);
        p.drawLine(QPointF(10, 3), QPointF(10, 13));
    } else if (name.startsWith(QLatin1String("doc."))) {
        p.drawPolyline(QPolygonF{QPointF(10, 2), QPointF(3.5, 2), QPointF(3.5, 14), QPointF(12.5, 14),
                                 QPointF(12.5, 4.5), QPointF(10, 2)});
        p.drawLine(QPointF(5.5, 7), QPointF(10.5, 7));
        p.drawLine(QPointF(5.5, 9.5), QPointF(10.5, 9.5));
        if (name == QLatin1String("doc.richtext"))
            p.drawLine(QPointF(5.5, 12), QPointF(8.5, 12));
    } else if (name.startsWith(QLatin1String("list.bullet"))) {
        const bool indent = name.endsWith(QLatin1String("indent"));
        for (int row = 0; row < 3; ++row) {
            const double y = 4 + row * 4;
            // Rows lie at y 4, 8 and 12. In the indented form the first starts at x 2.5 and the
            // two below it at 5.
            const double x = indent && row > 0 ? 5 : 2.5;
            // The round cap of the pen makes this single point a dot.
            p.drawPoint(QPointF(x, y));
            p.drawLine(QPointF(x + 2.5, y), QPointF(13.5, y));
        }
        if (name.endsWith(QLatin1String("rectangle")))
            p.drawRoundedRect(QRectF(1, 1.5, 14, 13), 1.5, 1.5);
    } else if (name == QLatin1String("minus.magnifyingglass") || name == QLatin1String("plus.magnifyingglass")) {
        p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
        p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
        // Serves both signs: alone it is the minus, and with the upright stroke below it becomes
        // the plus.
        p.drawLine(QPointF(5, 7), QPointF(9, 7));
        if (name.startsWith(QLatin1String("plus")))
            p.drawLine(QPointF(7, 5), QPointF(7, 9));
    } else if (name == QLatin1String("arrow.down.left.and.arrow.up.right")) {
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
        p.drawPolyline(QPolygonF{QPointF(3, 9), QPointF(3, 13), QPointF(7, 13)});
        p.drawPolyline(QPolygonF{QPointF(9, 3), QPointF(13, 3), QPointF(13, 7)});
    } else if (name == QLatin1String("arrow.clockwise")) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 60 and spanning 300 degrees leaves a gap at the upper right, where the
        // arrowhead goes.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF{QPointF(9.5, 1.5), QPointF(11.2, 3.4), QPointF(9, 5.2)});
    }
}

} // namespace

QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        // Size 16 at ratio 2 gives 32 by 32 pixels. The ratio set on the pixmap keeps the painter
        // in 16 logical units, so the scale below depends on the size alone.
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        // The width scales with the shape: at size 24 the pen is 1.4 * 1.5 = 2.1 wide.
        painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(painter, name);
        // Painting has to end before the pixmap is handed to the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

void apply(QAbstractButton *button, const QString &name)
{
    button->setProperty("symbol", name);
    button->setIcon(icon(name, button->palette().color(QPalette::ButtonText)));
}

// An action has no palette to take a colour from, so the caller passes one.
void apply(QAction *action, const QString &name, const QColor &color)
{
    action->setProperty("symbol", name);
    action->setIcon(icon(name, color));
}

} // namespace sarvinel::WritingAssemblySymbols
