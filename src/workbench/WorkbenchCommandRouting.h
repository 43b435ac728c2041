#pragma once

#include "workbench/WorkbenchCommandSet.h"
#include "workbench/WorkbenchShortcuts.h"

#include <functional>

namespace sarvinel {

// What a control that handles keys itself does first (the search field,
// the result list, the body editor): runs the workbench command the key
// stands for on the registered workbench. True when the key was consumed.
// The application hands in how keys map to commands (its command table);
// until it has, no key is a workbench shortcut.
bool performWorkbenchShortcut(const ShortcutInput &input);
void setWorkbenchShortcutHandler(std::function<bool(const ShortcutInput &)> handler);

// The focus of the active window, taken before a command.
WorkbenchFocusSnapshot captureFocusSnapshot(MainBoxFocusMode focusMode);

// Gives the captured widget the keyboard focus again. True only when it
// still exists, can take focus and its window's focus widget is it now.
bool restoreFirstResponder(const WorkbenchFocusSnapshot &snapshot);

} // namespace sarvinel
