#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>

class QWidget;

namespace sarvinel {

// The named colours and text styles that views use instead of fixed values,
// so that every view follows the light or dark palette it is shown in.
namespace ViewPalette {

bool isDark(const QPalette &palette);

// The least contrast a text colour keeps against its background, and the
// least a focus ring or other mark that is no text keeps.
inline constexpr double minimumTextContrast = 4.5;
inline constexpr double minimumMarkContrast = 3.0;
// Text at caption size and below: its thin strokes are smoothed into the
// background and barely reach their full colour, so read on screen such
// text seems a fifth lower in contrast than its colour. Its colour keeps
// this much so that it reads at 4.5:1 as drawn.
inline constexpr double minimumSmallTextContrast = 5.5;

// The contrast ratio of two colours by their relative luminance (1 to 21);
// a translucent `text` is first laid over `background`.
double contrastRatio(const QColor &text, const QColor &background);
// The opaque colour of a translucent `top` laid over an opaque `bottom`.
QColor laidOver(const QColor &top, const QColor &bottom);
// `color` laid over the first background and then moved towards black or
// white, whichever the backgrounds are farther from, until it keeps
// `minimum` contrast against every one of them. An opaque colour that
// already does is returned unchanged.
QColor readableOn(const QColor &color, const QList<QColor> &backgrounds, double minimum = minimumTextContrast);
// A text colour on the palette's window and base backgrounds.
QColor readableText(const QPalette &palette, const QColor &color);
// The accent for text (addresses, citation keys, link symbols): the
// palette's selection colour is chosen to fill behind text, not to be read
// on the window, so it is made readable there first.
QColor accentText(const QPalette &palette);
// The colour of a keyboard focus ring: the accent, seen on the window and
// base backgrounds of a light and a dark palette alike.
QColor focusRing(const QPalette &palette);
// The edge of a text field, seen against the window and the field.
QColor fieldBorder(const QPalette &palette);
// The edge that marks a selected row filled with the translucent `tint`
// on `background`: the accent, seen against the row around it and the
// tinted row inside it. A tint light enough to read text on is no mark by
// itself.
QColor selectionEdge(const QPalette &palette, const QColor &tint, const QColor &background);

// Hierarchical text styles: primary is the palette's text colour, the
// secondary and tertiary styles fade it, never below a readable contrast.
QColor primaryText(const QPalette &palette);
QColor secondaryText(const QPalette &palette);
QColor tertiaryText(const QPalette &palette);

// Status colours, tuned for the palette's lightness, for symbols and marks.
QColor green(const QPalette &palette);
QColor orange(const QPalette &palette);
QColor red(const QPalette &palette);
// The status colours for small text: a light palette's orange and green
// are too pale to read on the window, a field or a bar, so they are
// deepened there.
QColor greenText(const QPalette &palette);
QColor orangeText(const QPalette &palette);
// The secondary and tertiary styles for small text on `background` (an
// opaque colour: a row's tint already laid over what it tints).
QColor smallSecondaryText(const QPalette &palette, const QColor &background);
QColor smallTertiaryText(const QPalette &palette, const QColor &background);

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
