#pragma once

#include "app/ApplicationCommands.h"

#include <QObject>

class QKeyEvent;
class QWidget;

namespace sarvinel {

// The process-wide keyboard monitor of the workbench: an application event
// filter that sees every key of the workbench window before the focused
// control or a menu shortcut does, decodes it once from the command table
// (decodeWorkbenchKey) for the control that has the focus, and runs the
// command on the workbench registered with WorkbenchCommandTarget. Keys
// that are no command, or that the focused control keeps, go on to it.
//
// A key that matches a QAction shortcut never arrives as a key press
// unless the shortcut override before it is accepted; the bridge accepts
// the override for every key it would take and runs the command on the
// key press that follows, so a key is handled once, by either the bridge
// or the menu.
class WorkbenchKeyEventBridge final : public QObject {
    Q_OBJECT

public:
    static WorkbenchKeyEventBridge &shared();

    // Installs the filter on the application once; later calls do nothing.
    void installKeyEventMonitor();

    // The whole algorithm for one key press: true when the workbench took it.
    bool handleWorkbenchKeyDown(QKeyEvent &event);
    // Whether `event`, sent to `receiver`, may be taken for the registered
    // workbench: no modal window is up and it belongs to that window.
    static bool acceptsEvent(QObject *receiver);

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    WorkbenchKeyEventBridge() = default;
    bool wouldTake(const QKeyEvent &event) const;
    // Which control of the table's scopes has the focus.
    static FocusedControl focusedControl();
    // Runs a waiting request for the focus (the filter field's, or the
    // card body's or title's) before a key other than a lone modifier;
    // returns the control that has the focus now when it is not `receiver`
    // (the key then goes there instead).
    static QWidget *runPendingFocusFirst(const QKeyEvent &event, QWidget *receiver);
    // Lets the body editor or title field that the workbench's focus is
    // moving to take the focus now; true when it did.
    static bool runPendingCardFieldFocusNow(QWidget *receiver);
    // Whether the focused control lies in the context rail beside the Main Box.
    static bool focusIsInContextRail();

    bool m_installed = false;
};

} // namespace sarvinel
