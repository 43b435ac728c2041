#include "ui/ScreenFit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace sarvinel {

namespace {

// Before a window is mapped its frame is unknown; a title bar and thin
// borders are what window managers commonly add.
constexpr QMargins assumedFrame{4, 32, 4, 4};

} // namespace

FittedWindow fitWindow(const QRect &available, const QMargins &frame, const QSize &minimumSize, const QRect &wanted)
{
    const QSize room = available.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
    FittedWindow fitted;
    fitted.minimumSize = minimumSize.boundedTo(room);
    const QSize size = wanted.size().boundedTo(room).expandedTo(fitted.minimumSize);
    const QRect inner = available.marginsRemoved(frame);
    QPoint topLeft = wanted.topLeft();
    topLeft.setX(std::clamp(topLeft.x(), inner.left(), std::max(inner.left(), inner.right() + 1 - size.width())));
    topLeft.setY(std::clamp(topLeft.y(), inner.top(), std::max(inner.top(), inner.bottom() + 1 - size.height())));
    fitted.geometry = QRect(topLeft, size);
    return fitted;
}

FittedWindow fitNewWindow(const QRect &available, const QMargins &frame, const QSize &minimumSize,
    const QSize &wantedSize)
{
    FittedWindow fitted = fitWindow(available, frame, minimumSize, QRect(QPoint(0, 0), wantedSize));
    fitted.geometry.moveCenter(available.marginsRemoved(frame).center());
    return fitted;
}

void fitWindowToScreen(QWidget *window, QWidget *minimumHolder)
{
    if (!minimumHolder)
        minimumHolder = window;
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull())
        frame = assumedFrame;
    // What the window around the holder adds to its minimum: menu bar,
    // tool bars, margins.
    const QSize windowMinimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QSize surround = (windowMinimum - minimumHolder->minimumSize()).expandedTo(QSize(0, 0));
    const QRect available = screen->availableGeometry();
    // A window placed before (a remembered place, or one the program set)
    // keeps its place as far as the screen allows.
    const bool isPlaced = window->testAttribute(Qt::WA_Moved);
    const FittedWindow fitted = isPlaced ? fitWindow(available, frame, windowMinimum, window->geometry())
                                         : fitNewWindow(available, frame, windowMinimum, window->size());
    const QSize lowered = (fitted.minimumSize - surround).expandedTo(QSize(0, 0));
    minimumHolder->setMinimumSize(minimumHolder->minimumSize().boundedTo(lowered));
    if (window != minimumHolder)
        window->setMinimumSize(window->minimumSize().boundedTo(fitted.minimumSize));
    // A place set by the program is one the window manager keeps.
    window->setGeometry(fitted.geometry);
}

} // namespace sarvinel
