#pragma once

#include <QPalette>
#include <QRectF>

class QPainter;

namespace sarvinel {

// The one look of the keyboard focus and of a text field's edge in every
// view, readable in a light and a dark palette alike (the style's own
// drawing fades into dark window colours).
namespace FocusRing {

inline constexpr double ringWidth = 2;

// A ring just inside `rect`, in the palette's focus colour.
void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, double radius = 4);
// A text field's one-point edge just inside `rect`, and the ring over it
// while the field has the keyboard.
void paintFieldFrame(QPainter &painter, const QRectF &rect, const QPalette &palette, bool hasFocus,
    double radius = 4);

} // namespace FocusRing
} // namespace sarvinel
