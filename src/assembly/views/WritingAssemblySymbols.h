#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QAbstractButton;
class QAction;

namespace sarvinel {

// The line symbols of the Writing Assembly window ("plus", "pencil",
// "trash", "square.and.arrow.up", "sidebar.right", the export forms' and
// the canvas toolbar's), painted so that they look alike on every desktop.
// The name is kept on the control as the property "symbol".
namespace WritingAssemblySymbols {

QIcon icon(const QString &name, const QColor &color, int size = 16);
void apply(QAbstractButton *button, const QString &name);
void apply(QAction *action, const QString &name, const QColor &color);

} // namespace WritingAssemblySymbols
} // namespace sarvinel
