#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace sarvinel::VaultMapToolbarIcons {

// The map toolbar's symbols in one colour: the shared symbol set where it
// has them, else the map's own line drawings (home circle, open arrow, link
// directions, locks and the pin).
QIcon icon(const QString &name, const QColor &color);

} // namespace sarvinel::VaultMapToolbarIcons
