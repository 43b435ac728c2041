#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace sarvinel {

// A small set of line symbols, painted in one colour, named as the views
// name them ("folder", "checkmark.circle.fill", "exclamationmark.triangle",
// …). Painted rather than taken from an icon theme so that they look the
// same on every desktop and take the tint the view gives them.
namespace SymbolIcon {

// A square pixmap of the symbol at the given logical size; an unknown name
// gives a transparent pixmap.
QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QIcon icon(const QString &name, const QColor &color, int size = 16);
bool isKnown(const QString &name);

} // namespace SymbolIcon
} // namespace sarvinel
