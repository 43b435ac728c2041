#pragma once

#include <functional>

class QKeyEvent;

namespace sarvinel {

// How the card body editor reaches the workbench for keys it does not
// handle itself. The application installs both once it has a workbench;
// until then the body runs no workbench shortcuts, and Ctrl+L still asks
// for the search field (and is consumed) so that it never types into the
// body.
struct WorkbenchShortcutHooks {
    // Runs the workbench command the key stands for, if any, on the focused
    // workbench; true when a command ran. It declines Escape while the
    // focus is in a title or body, so Escape reaches the text.
    std::function<bool(const QKeyEvent &)> performShortcut;
    // Asks the workbench's search field to take keyboard focus.
    std::function<void()> requestSearchFocus;

    static WorkbenchShortcutHooks &shared();
};

} // namespace sarvinel
