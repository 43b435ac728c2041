/*
 * Runs rows of the command table for keys and for menu items. A key is first decoded into a row
 * and the use the focused control makes of it, then performed; a menu item skips the decoding. For
 * workbench rows both routes meet in perform, which asks the focus rule, hands vertical moves to
 * the focused control and puts the focus back where the rule says so. The key list points into the
 * static table, so that table must stay unchanged.
 */
#include "app/ApplicationCommandRouting.h"

#include "workbench/VerticalMoveRouting.h"
#include "workbench/WorkbenchCommandTarget.h"
#include "workbench/WorkbenchShortcuts.h"

#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace sarvinel {

namespace {

struct WorkbenchKey {
    QKeyCombination key;
    const ApplicationCommand *command;
};

// Every key of the workbench's rows, in table order.
const std::vector<WorkbenchKey> &workbenchKeys()
{
    static const std::vector<WorkbenchKey> keys = [] {
        std::vector<WorkbenchKey> all;
        for (const ApplicationCommand &command : applicationCommands()) {
            if (command.keyScope != CommandKeyScope::workbench)
                continue;
            // A row without a key would otherwise enter the list with an empty combination. Only
            // the first chord of a sequence is read.
            if (!command.key.isEmpty())
                all.push_back({normalizedShortcutKey(command.key[0]), &command});
            for (const QKeySequence &more : command.moreKeys)
                all.push_back({normalizedShortcutKey(more[0]), &command});
        }
        return all;
    }();
    return keys;
}

const ApplicationCommandEnvironment &standardEnvironment()
{
    static const ApplicationCommandEnvironment environment = ApplicationCommandEnvironment::standard();
    return environment;
}

bool declines(const ApplicationCommand &command, MainBoxFocusMode mode)
{
    switch (command.focus) {
    case FocusRule::yieldsToText: return mode == MainBoxFocusMode::title || mode == MainBoxFocusMode::body;
    case FocusRule::onlyInResultList: return mode != MainBoxFocusMode::resultList;
    case FocusRule::kept:
    case FocusRule::restored: return false;
    }
    return false;
}

void run(const ApplicationCommand &command, Workbench *workbench, const ApplicationCommandEnvironment &environment)
{
    // The workbench action wins when a row has both, as view.openVaultMap does; the other serves
    // when there is no workbench. A row with neither does nothing.
    if (command.onWorkbench && workbench)
        command.onWorkbench(*workbench);
    else if (command.elsewhere)
        command.elsewhere(environment);
}

bool perform(const ApplicationCommand &command, Workbench &workbench, const ApplicationCommandEnvironment &environment)
{
    if (declines(command, workbench.currentFocusMode()))
        return false;
    // Move rows carry no action of their own, so the focused control's answer is the result.
    if (command.move != VerticalMove::none)
        return sendVerticalMoveToFocus(command.move);
    if (command.focus != FocusRule::restored) {
        run(command, &workbench, environment);
        return true;
    }
    // Taken before the run, since the command may move the focus itself.
    const WorkbenchFocusSnapshot snapshot = captureFocusSnapshot(workbench.currentFocusMode());
    run(command, &workbench, environment);
    workbench.restoreFocus(snapshot);
    return true;
}

// A command chosen in the Writing Assembly, the Vault Map or the help
// window that shows its work in the workbench brings that window forward,
// so that its dialog, its changed pane or its focus is seen.
void bringWorkbenchForward(const ApplicationCommand &command)
{
    QWidget *workbench = WorkbenchCommandTarget::shared().window();
    if (command.surface != CommandSurface::workbench || !workbench || workbench->isActiveWindow())
        return;
    if (workbench->isMinimized())
        workbench->showNormal();
    workbench->show();
    workbench->raise();
    workbench->activateWindow();
}

} // namespace

DecodedWorkbenchKey decodeWorkbenchKey(const QKeyEvent &event, FocusedControl control)
{
    const QKeyCombination key = shortcutKeyOf(event);
    for (const WorkbenchKey &each : workbenchKeys()) {
        // The first match in table order wins, so a key repeated in a later workbench row would
        // never be reached.
        if (each.key == key)
            return {each.command, each.command->focusedControls.at(control)};
    }
    return {};
}

bool performWorkbenchCommand(const ApplicationCommand &command, Workbench &workbench)
{
    return perform(command, workbench, standardEnvironment());
}

void runMenuCommand(const ApplicationCommand &command, const ApplicationCommandEnvironment &environment)
{
    Workbench *workbench = WorkbenchCommandTarget::shared().workbench();
    if (workbench)
        bringWorkbenchForward(command);
    if (command.keyScope == CommandKeyScope::workbench && workbench) {
        // The answer is dropped, as a menu item has no key to pass on to a control.
        perform(command, *workbench, environment);
        return;
    }
    run(command, workbench, environment);
}

} // namespace sarvinel
