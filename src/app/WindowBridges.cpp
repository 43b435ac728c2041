#include "app/WindowBridges.h"

#include "ui/LiteralWindowTitle.h"

#include <QTimer>

namespace sarvinel {

namespace {

// The window that holds `widget`: its top-level ancestor. A widget that is
// a top-level itself has not been placed into a window yet.
QWidget *hostingWindow(QWidget *widget)
{
    if (!widget || widget->window() == widget)
        return nullptr;
    return widget->window();
}

} // namespace

WorkbenchCommandTargetInstaller::WorkbenchCommandTargetInstaller(QWidget *content)
    : m_content(content)
{
}

void WorkbenchCommandTargetInstaller::update(Workbench *workbench)
{
    WorkbenchCommandTarget::shared().setWorkbench(workbench);
    registerWindow();
}

void WorkbenchCommandTargetInstaller::registerWindow()
{
    if (QWidget *window = hostingWindow(m_content)) {
        WorkbenchCommandTarget::shared().setWindow(window);
        return;
    }
    if (!m_content)
        return;
    // One more try on the next turn; after that, the next update tries again.
    QTimer::singleShot(0, m_content.data(), [content = m_content] {
        if (QWidget *window = hostingWindow(content))
            WorkbenchCommandTarget::shared().setWindow(window);
    });
}

WindowTitleSetter::WindowTitleSetter(QWidget *content)
    : m_content(content)
{
}

void WindowTitleSetter::setTitle(const QString &title)
{
    if (!m_content)
        return;
    QTimer::singleShot(0, m_content.data(), [content = m_content, title = literalWindowTitle(title)] {
        if (QWidget *window = hostingWindow(content))
            window->setWindowTitle(title);
    });
}

WindowFocusClearer::WindowFocusClearer(QWidget *content)
    : m_content(content)
{
}

void WindowFocusClearer::update(int token)
{
    if (!m_lastToken) {
        m_lastToken = token;
        return;
    }
    if (*m_lastToken == token)
        return;
    m_lastToken = token;
    if (QWidget *window = hostingWindow(m_content)) {
        if (QWidget *focused = window->focusWidget())
            focused->clearFocus();
    }
}

} // namespace sarvinel
