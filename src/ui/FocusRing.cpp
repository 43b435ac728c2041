/*
 * Strokes a rounded outline just inside a rectangle, as a focus ring or a plain field border, and
 * leaves the painter's state as it was.
 */
#include "ui/FocusRing.h"

#include "ui/ViewPalette.h"

#include <QPainter>
#include <QPen>

namespace sarvinel::FocusRing {

void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ViewPalette::focusRing(palette), ringWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path: moving the path in by 2 / 2 = 1 puts the stroke's outer edge
    // on rect.
    const double inset = ringWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

void paintFieldFrame(QPainter &painter, const QRectF &rect, const QPalette &palette, bool hasFocus, double radius)
{
    // The ring replaces the border.
    if (hasFocus) {
        paint(painter, rect, palette, radius);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ViewPalette::fieldBorder(palette), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

} // namespace sarvinel::FocusRing
