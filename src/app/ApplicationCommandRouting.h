#pragma once

#include "app/ApplicationCommands.h"
#include "workbench/WorkbenchShortcuts.h"

namespace sarvinel {

// The workbench command a key stands for: the first command of the table
// whose key the workbench takes (CommandKeyScope::workbench) and matches
// the key, by position or by letter; nullptr when the key is no shortcut.
const ApplicationCommand *workbenchCommandForShortcut(const ShortcutInput &input);

// Runs a workbench command on `commands`, the same way for every route (key
// monitor, menus, the Main Box controls, the body editor), by the command's
// focus rule: declined (false) while a card's title or body has the focus
// if it yields to the text, else run with the focus captured and handed
// back afterwards when the rule says so. A command that found nothing to
// act on still counts as run: the key is consumed.
bool performWorkbenchCommand(const ApplicationCommand &command, const WorkbenchCommandSet &commands);

// Runs the key's workbench command on the registered workbench; true when
// the key was consumed.
bool runWorkbenchShortcut(const ShortcutInput &input);

// Lets the lower layers' controls (performWorkbenchShortcut) run the
// commands of this table.
void installWorkbenchShortcuts();

// What a menu item does: a workbench-key command runs on the registered
// workbench exactly as its key would (nothing without a workbench, unless
// the command itself knows what to do then); any other command runs its
// action directly, with no focus capture and no refusal. A command whose
// surface is the workbench, chosen in another window, first brings the
// registered workbench window forward.
void runMenuCommand(const ApplicationCommand &command, const ApplicationCommandEnvironment &environment);

} // namespace sarvinel
