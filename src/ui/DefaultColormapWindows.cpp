#include "ui/DefaultColormapWindows.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace sarvinel {

namespace {

// Before the window is mapped: a window's colormap is an attribute the
// server may change at any time, but tools read it when they capture.
void useDefaultColormap(xcb_connection_t *connection, QWindow *window)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    // A window of another visual (one with an alpha channel) needs a
    // colormap of its visual.
    if (attributes && attributes->visual == screen->root_visual && attributes->colormap != screen->default_colormap) {
        const uint32_t colormap = screen->default_colormap;
        xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
        xcb_flush(connection);
    }
    std::free(attributes);
}

class SurfaceWatcher final : public QObject {
public:
    explicit SurfaceWatcher(xcb_connection_t *connection, QObject *parent)
        : QObject(parent)
        , m_connection(connection)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto *window = qobject_cast<QWindow *>(watched))
                useDefaultColormap(m_connection, window);
        }
        return false;
    }

private:
    xcb_connection_t *m_connection;
};

} // namespace

void DefaultColormapWindows::install()
{
    static bool installed = false;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (installed || !x11 || !x11->connection())
        return;
    installed = true;
    qGuiApp->installEventFilter(new SurfaceWatcher(x11->connection(), qGuiApp));
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->handle())
            useDefaultColormap(x11->connection(), window);
    }
}

} // namespace sarvinel
