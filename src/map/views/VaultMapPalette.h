#pragma once

#include "map/VaultMapCanvasScene.h"

#include <QColor>
#include <QPalette>

namespace sarvinel::VaultMapPalette {

// A colour of the map as shown in `palette`: the appearance colours (disk,
// separator, tree edges, focus ring, labels) follow it; the map's own
// colours (origin, hubs, the three link directions, pins) are fixed sRGB
// colours at full opacity, built once.
QColor color(VaultMapColor color, const QPalette &palette);

} // namespace sarvinel::VaultMapPalette
