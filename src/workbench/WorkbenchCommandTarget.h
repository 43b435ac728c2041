#pragma once

#include "workbench/WorkbenchCommandSet.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace sarvinel {

// The one place where menus, the key monitor and native controls find the
// workbench: the set installed last, with its window.
//
// The set is held together with the object that owns it (the workbench
// whose state its members capture). Once that owner is destroyed the set
// counts as absent, so a menu shortcut fired from another window after the
// workbench closed does nothing instead of reaching a deleted object.
class WorkbenchCommandTarget final {
public:
    static WorkbenchCommandTarget &shared();

    // Replaces the set; `owner` is the object the members act on.
    void install(QObject *owner, WorkbenchCommandSet commands);
    // The installed set while its owner lives, else none.
    const WorkbenchCommandSet *commands() const;
    // The registered workbench window; empty once it is destroyed.
    QWidget *window() const { return m_window.data(); }
    void setWindow(QWidget *window) { m_window = window; }

private:
    std::optional<WorkbenchCommandSet> m_commands;
    QPointer<QObject> m_owner;
    QPointer<QWidget> m_window;
};

} // namespace sarvinel
