#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>

namespace sarvinel {

// The shared colours of the context rail. Every colour is resolved from the
// palette the rail is painted with, at paint time, so that switching between
// a light and a dark palette recolours every rail surface without rebuilding
// it. Four light colours are fixed values; their dark counterparts are
// palette colours.
namespace RailPalette {

// Which of the two appearances a palette matches best; `none` is treated
// like light.
enum class Appearance { light, dark, none };

Appearance appearance(const QPalette &palette);

// `light` unless the appearance is dark.
QColor adaptiveColor(Appearance appearance, const QColor &light, const QColor &dark);

// The rail body, under the selected tab too.
QColor railBackground(const QPalette &palette);
QColor tabStripBackground(const QPalette &palette);
// Unselected fill of a row surface.
QColor itemBackground(const QPalette &palette);
QColor emptyBackground(const QPalette &palette);
QColor badgeBackground(const QPalette &palette);
// The accent colour at 0.18: the selected fill of a row surface.
QColor selectionTint(const QPalette &palette);
// The separator at 0.9, for lines.
QColor separator(const QPalette &palette);
// The separator at 0.8, for borders.
QColor border(const QPalette &palette);
QColor link(const QPalette &palette);
QColor secondaryText(const QPalette &palette);
// The secondary style for small text on a row surface, selected or not.
QColor smallSecondaryText(const QPalette &palette);
QColor tertiaryText(const QPalette &palette);
QColor primaryText(const QPalette &palette);
// The selection colour, for fills and lines; never for text.
QColor accent(const QPalette &palette);
// The accent for text and symbols, readable on the rail.
QColor accentText(const QPalette &palette);
// Blue, green, orange, purple and pink, in that order.
QList<QColor> branchColors(const QPalette &palette);

// The palette's separator colour with its alpha multiplied by `opacity`.
QColor separatorColorWithOpacity(const QPalette &palette, double opacity);
// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

// The small text styles of the rail, relative to the widget's font.
QFont caption(const QFont &base, QFont::Weight weight = QFont::Normal);
QFont caption2(const QFont &base, QFont::Weight weight = QFont::Normal);
QFont monospacedCaption(const QFont &base, QFont::Weight weight = QFont::Normal);

} // namespace RailPalette
} // namespace sarvinel
