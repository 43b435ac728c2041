/*
 * Weak pointers carry the focused widget from capture to restore, so one deleted by the command in
 * between reads as null and the restore returns false.
 */
#include "workbench/WorkbenchCommandRouting.h"

#include <QApplication>

namespace sarvinel {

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
    // In an inactive window setFocus only marks the widget for later, so the window is asked, not
    // the application.
    return widget->window()->focusWidget() == widget;
}

} // namespace sarvinel
