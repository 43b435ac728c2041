#include "ui/ScreenFit.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace sarvinel {

namespace {

// Before a window is mapped its frame is unknown; a title bar and thin
// borders are what window managers commonly add.
constexpr QMargins assumedFrame{4, 32, 4, 4};

// On a screen smaller than the window's least size its panes would be laid
// over one another; in a scroll area they keep the room they need and the
// window scrolls instead, to the focused widget too. Only main windows, and
// only there: elsewhere nothing changes.
void scrollCentralWidget(QWidget *window)
{
    auto *mainWindow = qobject_cast<QMainWindow *>(window);
    if (!mainWindow || !mainWindow->centralWidget() || qobject_cast<QScrollArea *>(mainWindow->centralWidget()))
        return;
    QWidget *content = mainWindow->takeCentralWidget();
    auto *area = new QScrollArea(mainWindow);
    area->setObjectName(QStringLiteral("window.scrolledContent"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    // The window may be made no smaller than the content's least size,
    // already lowered to the screen. The content itself is as small as its
    // panes may be, no smaller: a least size of its own would override them.
    area->setMinimumSize(content->minimumSize());
    content->setMinimumSize(0, 0);
    area->setWidget(content);
    mainWindow->setCentralWidget(area);
    content->show();
    area->show();
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget *, QWidget *now) {
        if (now && area->widget() && area->widget()->isAncestorOf(now))
            area->ensureWidgetVisible(now, 0, 0);
    });
}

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
    if (fitted.minimumSize != windowMinimum)
        scrollCentralWidget(window);
    // A place set by the program is one the window manager keeps.
    window->setGeometry(fitted.geometry);
}

} // namespace sarvinel
