#include "app/WindowRegistry.h"

namespace sarvinel {

WindowRegistry &WindowRegistry::shared()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::registerWindow(const QString &identifier, Factory factory)
{
    m_factories.insert(identifier, std::move(factory));
}

QWidget *WindowRegistry::openWindow(const QString &identifier)
{
    QWidget *window = existingWindow(identifier);
    if (!window) {
        const auto factory = m_factories.constFind(identifier);
        if (factory == m_factories.constEnd())
            return nullptr;
        window = (*factory)();
        if (!window)
            return nullptr;
        // Closing hides the window; it keeps its state until the process ends,
        // like a single window that is opened again by name.
        window->setObjectName(identifier);
        prepareWindow(window);
        m_windows.insert(identifier, window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void WindowRegistry::prepareWindow(QWidget *window) const
{
    if (m_preparer)
        m_preparer(window);
}

QWidget *WindowRegistry::existingWindow(const QString &identifier) const
{
    return m_windows.value(identifier).data();
}

} // namespace sarvinel
