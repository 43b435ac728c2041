/*
 * Fixes the widget at one pixel across its orientation, lets it stretch along the other, and fills
 * the whole rectangle with the separator colour at each paint.
 */
#include "ui/SeparatorLine.h"

#include "ui/ViewPalette.h"

#include <QPainter>

namespace sarvinel {

SeparatorLine::SeparatorLine(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void SeparatorLine::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ViewPalette::separator(palette()));
}

} // namespace sarvinel
