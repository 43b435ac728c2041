#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace sarvinel {

// The named colours and text styles that views use instead of fixed values,
// so that every view follows the light or dark palette it is shown in.
namespace ViewPalette {

bool isDark(const QPalette &palette);

// Hierarchical text styles: primary is the palette's text colour, the
// secondary and tertiary styles fade it.
QColor primaryText(const QPalette &palette);
QColor secondaryText(const QPalette &palette);
QColor tertiaryText(const QPalette &palette);

// Status colours, tuned for the palette's lightness.
QColor green(const QPalette &palette);
QColor orange(const QPalette &palette);
QColor red(const QPalette &palette);

QColor separator(const QPalette &palette);
// The palette's link colour, lightened where a dark scheme kept the deep
// blue of a light one.
QColor link(const QPalette &palette);
QColor controlBackground(const QPalette &palette);
QColor barBackground(const QPalette &palette);

// Text styles, relative to the widget's own font.
enum class TextStyle { title2, headline, body, callout, caption };
QFont font(const QFont &base, TextStyle style, QFont::Weight weight = QFont::Normal);
// The system's fixed-pitch font in the size of a text style.
QFont monospacedFont(const QFont &base, TextStyle style, QFont::Weight weight = QFont::Normal);

// Sets a widget's foreground (window text) colour.
void setForeground(QWidget *widget, const QColor &color);

} // namespace ViewPalette
} // namespace sarvinel
