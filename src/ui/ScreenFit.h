#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace sarvinel {

// Where a window goes so that it fits the screen's available area (the
// screen less its panels): its own minimum and wanted sizes wherever they
// fit, smaller only where the screen is smaller.
struct FittedWindow {
    // The least size of the window's client area; never above the wanted
    // minimum.
    QSize minimumSize;
    // The client area's place and size on the screen.
    QRect geometry;

    bool operator==(const FittedWindow &) const = default;
};

// `frame` is the window manager's frame around the client area. A window
// that has a place (`wanted`'s top left, remembered or set by the program)
// keeps it as far as the area allows.
FittedWindow fitWindow(const QRect &available, const QMargins &frame, const QSize &minimumSize, const QRect &wanted);
// A window that has no place yet is centred in the area: a window manager
// left to place it may put a tall window partly below the screen's edge.
FittedWindow fitNewWindow(const QRect &available, const QMargins &frame, const QSize &minimumSize,
    const QSize &wantedSize);

// Fits a top-level window into the available area of its screen before it
// is first shown: lowers the minimum size that `minimumHolder` (the window
// or the content widget that carries it) sets by as much as the window does
// not fit, then shrinks and moves the window into the area, centring it
// there when it has no place of its own yet. A main window that does not
// fit gets its central widget in a scroll area: panes whose own least sizes
// add up to more than the screen then scroll instead of overlapping.
void fitWindowToScreen(QWidget *window, QWidget *minimumHolder = nullptr);

} // namespace sarvinel
