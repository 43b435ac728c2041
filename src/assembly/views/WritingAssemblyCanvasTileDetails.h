#pragma once

#include <QPoint>

#include <functional>

class QFont;
class QWidget;

namespace sarvinel {

struct WritingAssemblyCanvasTile;

// The details popover of a canvas tile, 340 wide: the address and title,
// the body on up to eight lines, and the file name with the number of
// links. It closes like a menu (a click outside it) and is deleted then;
// `onHide` runs once it is hidden.
QWidget *openWritingAssemblyTileDetails(const WritingAssemblyCanvasTile &tile, const QFont &baseFont,
                                        QPoint globalTopLeft, QWidget *parent, std::function<void()> onHide);

} // namespace sarvinel
