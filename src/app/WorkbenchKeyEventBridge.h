#pragma once

#include "workbench/WorkbenchShortcuts.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace sarvinel {

// The process-wide keyboard monitor of the workbench: an application event
// filter that sees every key of the workbench window before the focused
// control or a menu shortcut does, runs the workbench's shortcuts on the
// set registered with WorkbenchCommandTarget, and offers the remaining
// keys to the set's handleKeyDown.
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

    // The card body editor that owns plain Up and Down and its own
    // Ctrl+Return while it has the focus (none: no editor registered).
    void setBodyEditorProvider(std::function<QWidget *()> provider) { m_bodyEditor = std::move(provider); }
    // Lets the workbench's own controls (search field, result list) answer
    // Ctrl+J and Ctrl+K first; true when the move was taken.
    void setVerticalMoveHandler(std::function<bool(QWidget *focus, VerticalMove)> handler)
    {
        m_verticalMoveHandler = std::move(handler);
    }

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
    bool focusIsBodyEditor() const;
    bool routeVerticalMove(VerticalMove move);

    bool m_installed = false;
    std::function<QWidget *()> m_bodyEditor;
    std::function<bool(QWidget *, VerticalMove)> m_verticalMoveHandler;
};

// Moves the caret or the current row of a standard control: line edits go
// to the start or end, text views a line up or down, item views a row
// (clamped). False for any other widget.
bool moveFocusedControlVertically(QWidget *focus, VerticalMove move);

} // namespace sarvinel
