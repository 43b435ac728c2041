#pragma once

#include <QSize>

#include <optional>

class QIODevice;

namespace sarvinel {

// The pixel size that a PNG, JPEG, GIF or TIFF file states in its header,
// recognised by its content, not its name. Only the few bytes that hold the
// size are read (a JPEG's segments and a TIFF's first directory are walked
// by seeking), so the picture is never decoded and a large file costs no
// more than a small one. None for other or damaged data, and for a size
// below one pixel on either side.
std::optional<QSize> imageHeaderPixelSize(QIODevice &device);

} // namespace sarvinel
