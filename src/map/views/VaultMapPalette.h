#pragma once

#include "map/VaultMapCanvasScene.h"

#include <QColor>
#include <QPalette>

namespace sarvinel::VaultMapPalette {

// The map's own colours, sRGB at full opacity.
QColor hubFill();
QColor hubStroke();
QColor outboundLink();
QColor inboundLink();
QColor reciprocalLink();
QColor pinnedCard();

// A colour of the map as shown in `palette`: the appearance colours (disk,
// separator, tree edges, focus ring, labels) follow it, the rest are fixed.
QColor color(VaultMapColor color, const QPalette &palette);

} // namespace sarvinel::VaultMapPalette
