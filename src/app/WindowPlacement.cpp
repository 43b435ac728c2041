/*
 * Follows one window's events to fit it once and to keep its geometry. The constructor restores
 * the stored geometry before it starts to listen; the first show made by the program then fits the
 * window and sets m_isFitted, without which nothing is saved. Later moves and resizes save after a
 * delay, a close or the program's end at once.
 */
#include "app/WindowPlacement.h"

#include "ui/ScreenFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QWidget>

namespace sarvinel {

WindowPlacement::WindowPlacement(QWidget *window, QWidget *minimumHolder, std::optional<QString> autosaveName)
    : QObject(window)
    , m_window(window)
    , m_minimumHolder(minimumHolder ? minimumHolder : window)
    , m_autosaveName(std::move(autosaveName))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMilliseconds);
    connect(&m_saveTimer, &QTimer::timeout, this, &WindowPlacement::saveNow);
    if (m_autosaveName) {
        const QByteArray geometry = QSettings().value(*m_autosaveName).toByteArray();
        if (!geometry.isEmpty())
            window->restoreGeometry(geometry);
    }
    window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacement::saveNow);
}

void WindowPlacement::saveNow()
{
    // This write covers whatever a pending delayed one would have saved.
    m_saveTimer.stop();
    if (!m_window || !m_autosaveName || !m_isFitted)
        return;
    QSettings settings;
    settings.setValue(*m_autosaveName, m_window->saveGeometry());
    settings.sync();
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // Before the window is mapped, so it appears where it fits.
        if (!m_isFitted && !event->spontaneous()) {
            fitWindowToScreen(m_window, m_minimumHolder);
            m_isFitted = true;
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Each start begins the 300 ms anew: moves at 0, 100 and 200 ms give one write, at 500 ms.
        if (m_autosaveName && m_isFitted && m_window->isVisible())
            m_saveTimer.start();
        break;
    case QEvent::Close:
        saveNow();
        break;
    default:
        break;
    }
    return false;
}

} // namespace sarvinel
