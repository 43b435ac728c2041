#pragma once

#include "app/ApplicationCommands.h"

class QKeyEvent;

namespace sarvinel {

// The one decoder of the workbench window's keys, made from the command
// table: the command a key stands for (the rows whose keys the workbench
// takes, CommandKeyScope::workbench, matched by shortcutKeyOf so that the
// layout's script does not matter) and what becomes of it while `control`
// has the focus.
struct DecodedWorkbenchKey {
    // None when the key is no workbench key.
    const ApplicationCommand *command = nullptr;
    KeyUse use = KeyUse::control;
};
DecodedWorkbenchKey decodeWorkbenchKey(const QKeyEvent &event, FocusedControl control);

// Runs a workbench command, the same way for every route (key monitor,
// menus), by the command's focus rule: declined (false) while a card's
// title or body has the focus if it yields to the text, or while the
// result list does not own the keyboard if it acts only there; a vertical
// move is declined by a control that takes none. Otherwise it runs with the
// focus captured and handed back afterwards when the rule says so. A
// command that found nothing to act on still counts as run: the key is
// consumed.
bool performWorkbenchCommand(const ApplicationCommand &command, Workbench &workbench);

// What a menu item does: a workbench-key command runs on the registered
// workbench exactly as its key would (nothing without a workbench, unless
// the command knows what to do then); any other command runs its action
// directly, with no focus capture and no refusal. A command whose surface
// is the workbench, chosen in another window, first brings the registered
// workbench window forward.
void runMenuCommand(const ApplicationCommand &command, const ApplicationCommandEnvironment &environment);

} // namespace sarvinel
