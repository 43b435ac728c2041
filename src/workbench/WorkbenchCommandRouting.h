#pragma once

#include "workbench/WorkbenchCommandSet.h"
#include "workbench/WorkbenchShortcuts.h"

namespace sarvinel {

// Runs numbered command `command` (0 to 16) on `commands`, the same way for
// every route (key monitor, menus, the Main Box controls, the body editor).
// Clearing the search is declined while a card's title or body has the
// focus, so Escape reaches the text; the commands that select a rail tab,
// pin, add to the Writing Assembly, open the map or toggle the rail hand
// the focus they found back afterwards. Every other command counts as run,
// even when it found nothing to act on: the key is consumed.
bool performWorkbenchCommand(int command, const WorkbenchCommandSet &commands);

// What a control that handles keys itself does first (the search field,
// the result list, the body editor): when a workbench is registered, runs
// the command the key stands for on it. True when the key was consumed.
bool performWorkbenchShortcut(const ShortcutInput &input);

// What a menu item that stands for numbered command `command` does: runs
// it on the registered workbench, exactly as its keyboard shortcut would;
// with no workbench registered it does nothing.
void dispatchMenuCommand(int command);

// The focus of the active window, taken before a command.
WorkbenchFocusSnapshot captureFocusSnapshot(MainBoxFocusMode focusMode);

// Gives the captured widget the keyboard focus again. True only when it
// still exists, can take focus and its window's focus widget is it now.
bool restoreFirstResponder(const WorkbenchFocusSnapshot &snapshot);

} // namespace sarvinel
