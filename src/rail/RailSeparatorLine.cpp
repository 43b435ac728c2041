/*
 * Draws a separator one pixel high, reading its colour from the palette at each paint so that it
 * follows palette changes.
 */
#include "rail/RailSeparatorLine.h"

#include "rail/RailPalette.h"

#include <QPainter>

namespace sarvinel {

RailSeparatorLine::RailSeparatorLine(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RailSeparatorLine::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), RailPalette::separator(palette()));
}

} // namespace sarvinel
