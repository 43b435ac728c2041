#pragma once

#include "workbench/Workbench.h"

#include <QPointer>
#include <QWidget>

namespace sarvinel {

// The one place where menus and the key monitor find the workbench: the
// one registered last, with its window.
//
// Both are held weakly: once the workbench is destroyed it counts as
// absent, so a menu shortcut fired from another window after the workbench
// closed does nothing instead of reaching a deleted object.
class WorkbenchCommandTarget final {
public:
    static WorkbenchCommandTarget &shared();

    void setWorkbench(Workbench *workbench) { m_workbench = workbench; }
    // The registered workbench while it lives, else none.
    Workbench *workbench() const { return m_workbench.data(); }
    // The registered workbench window; empty once it is destroyed.
    QWidget *window() const { return m_window.data(); }
    void setWindow(QWidget *window) { m_window = window; }

private:
    QPointer<Workbench> m_workbench;
    QPointer<QWidget> m_window;
};

} // namespace sarvinel
