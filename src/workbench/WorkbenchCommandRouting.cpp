#include "workbench/WorkbenchCommandRouting.h"

#include <QApplication>

namespace sarvinel {

namespace {

std::function<bool(const ShortcutInput &)> &shortcutHandler()
{
    static std::function<bool(const ShortcutInput &)> handler;
    return handler;
}

} // namespace

bool performWorkbenchShortcut(const ShortcutInput &input)
{
    const std::function<bool(const ShortcutInput &)> &handler = shortcutHandler();
    return handler && handler(input);
}

void setWorkbenchShortcutHandler(std::function<bool(const ShortcutInput &)> handler)
{
    shortcutHandler() = std::move(handler);
}

WorkbenchFocusSnapshot captureFocusSnapshot(MainBoxFocusMode focusMode)
{
    WorkbenchFocusSnapshot snapshot;
    snapshot.focusMode = focusMode;
    if (QWidget *window = QApplication::activeWindow()) {
        snapshot.window = window;
        snapshot.firstResponder = window->focusWidget();
    }
    return snapshot;
}

bool restoreFirstResponder(const WorkbenchFocusSnapshot &snapshot)
{
    QWidget *widget = snapshot.firstResponder.data();
    if (!widget || !widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return widget->window()->focusWidget() == widget;
}

} // namespace sarvinel
