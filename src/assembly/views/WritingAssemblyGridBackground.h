#pragma once

#include <QList>
#include <QPainterPath>
#include <QSizeF>

class QPainter;
class QPalette;

namespace sarvinel {

// The square grid of thin lines behind the cards of the canvas, drawn at
// the board's zoom over the whole content.
namespace WritingAssemblyGridBackground {

// 40 points at zoom 1, never closer than 12.
double spacing(double zoomScale);
// k × spacing for k = 0, 1, … up to and including `extent` (computed, not
// accumulated, so a line falls on the far edge only on an exact multiple).
QList<double> linePositions(double extent, double spacing);
// Every line of the grid in one path.
QPainterPath path(QSizeF size, double zoomScale);
// Strokes the path once, half a point wide, in the separator colour at half
// its opacity.
void paint(QPainter &painter, const QPalette &palette, QSizeF size, double zoomScale);

} // namespace WritingAssemblyGridBackground
} // namespace sarvinel
