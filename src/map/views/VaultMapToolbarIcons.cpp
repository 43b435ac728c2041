/*
 * Makes a toolbar icon from a symbol name and a colour. Names that SymbolIcon knows are left to
 * it; others are drawn here from lines and simple shapes in a 16 by 16 square, with the
 * round-ended pen that is set up before the shape is picked by name. A name found in neither place
 * yields a null icon.
 */
#include "map/views/VaultMapToolbarIcons.h"

#include "ui/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sarvinel::VaultMapToolbarIcons {

namespace {

constexpr int iconSize = 16;
constexpr qreal pixelRatio = 2;

// A horizontal arrow from `fromX` to `toX` at height `y`, head at `toX`.
void arrow(QPainter &painter, qreal fromX, qreal toX, qreal y)
{
    painter.drawLine(QPointF(fromX, y), QPointF(toX, y));
    // The head's strokes run back from the tip: for an arrow from 1 to 6 at height 8 they end at
    // (3, 5) and (3, 11).
    const qreal back = toX > fromX ? -3 : 3;
    painter.drawLine(QPointF(toX, y), QPointF(toX + back, y - 3));
    painter.drawLine(QPointF(toX, y), QPointF(toX + back, y + 3));
}

void lock(QPainter &painter, const QColor &color, bool open)
{
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(3.5, 7.5, 9, 6.5), 1.2, 1.2);
    // The brush goes off again, or drawPath would fill the shackle's arch as well.
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(5.5, 7.5);
    shackle.lineTo(5.5, 5);
    // Starting on the left at 180 degrees, the negative sweep runs clockwise over the top to
    // (10.5, 4.5).
    shackle.arcTo(QRectF(5.5, 2, 5, 5), 180, -180);
    shackle.lineTo(10.5, open ? 4.5 : 7.5);
    // The open shackle shifts as a whole: its left foot goes from (5.5, 7.5) to (8, 7), half a
    // unit above the body's top edge.
    if (open)
        shackle.translate(2.5, -0.5);
    painter.drawPath(shackle);
}

bool drawOwn(QPainter &painter, const QString &name, const QColor &color)
{
    if (name == QLatin1String("circle")) {
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    } else if (name == QLatin1String("arrow.up.forward.square")) {
        painter.drawRoundedRect(QRectF(2, 2, 12, 12), 2.5, 2.5);
        painter.drawLine(QPointF(5.5, 10.5), QPointF(10.5, 5.5));
        painter.drawLine(QPointF(6.5, 5.5), QPointF(10.5, 5.5));
        painter.drawLine(QPointF(10.5, 5.5), QPointF(10.5, 9.5));
    } else if (name == QLatin1String("arrow.right.and.line.vertical.and.arrow.left")) {
        painter.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        arrow(painter, 1, 6, 8);
        arrow(painter, 15, 10, 8);
    } else if (name == QLatin1String("arrow.left.and.line.vertical.and.arrow.right")) {
        painter.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        arrow(painter, 6, 1, 8);
        arrow(painter, 10, 15, 8);
    } else if (name == QLatin1String("lock.fill")) {
        lock(painter, color, false);
    } else if (name == QLatin1String("lock.open")) {
        lock(painter, color, true);
    } else if (name == QLatin1String("pin.fill")) {
        painter.setBrush(color);
        painter.drawEllipse(QRectF(4.5, 1.5, 7, 7));
        painter.drawLine(QPointF(8, 8.5), QPointF(8, 14.5));
    } else {
        return false;
    }
    return true;
}

} // namespace

QIcon icon(const QString &name, const QColor &color)
{
    if (SymbolIcon::isKnown(name))
        return SymbolIcon::icon(name, color, iconSize);
    QPixmap pixmap(int(iconSize * pixelRatio), int(iconSize * pixelRatio));
    // Set before the painter opens, so that shapes are given in the 16-unit square while the
    // pixmap holds 32 by 32 pixels.
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    if (!drawOwn(painter, name, color))
        return {};
    painter.end();
    return QIcon(pixmap);
}

} // namespace sarvinel::VaultMapToolbarIcons
