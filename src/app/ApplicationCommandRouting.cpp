#include "app/ApplicationCommandRouting.h"

#include "workbench/WorkbenchCommandRouting.h"
#include "workbench/WorkbenchCommandTarget.h"

#include <QWidget>

#include <vector>

namespace sarvinel {

namespace {

struct DecodedCommand {
    ShortcutPattern pattern;
    const ApplicationCommand *command;
};

// The workbench's keys in table order: the first match wins.
const std::vector<DecodedCommand> &workbenchKeys()
{
    static const std::vector<DecodedCommand> keys = [] {
        std::vector<DecodedCommand> decoded;
        for (const ApplicationCommand &command : applicationCommands()) {
            if (command.keyScope == CommandKeyScope::workbench && !command.key.isEmpty())
                decoded.push_back({shortcutPatternOf(command.key[0]), &command});
        }
        return decoded;
    }();
    return keys;
}

const ApplicationCommandEnvironment &standardEnvironment()
{
    static const ApplicationCommandEnvironment environment = ApplicationCommandEnvironment::standard();
    return environment;
}

bool perform(const ApplicationCommand &command, const WorkbenchCommandSet &commands,
    const ApplicationCommandEnvironment &environment)
{
    if (command.focus == FocusRule::yieldsToText) {
        const MainBoxFocusMode mode = commands.focusMode();
        if (mode == MainBoxFocusMode::title || mode == MainBoxFocusMode::body)
            return false;
    }
    const CommandContext context{&commands, environment};
    if (command.focus != FocusRule::restored) {
        command.action(context);
        return true;
    }
    const WorkbenchFocusSnapshot snapshot = captureFocusSnapshot(commands.focusMode());
    command.action(context);
    commands.restoreFocus(snapshot);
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

const ApplicationCommand *workbenchCommandForShortcut(const ShortcutInput &input)
{
    for (const DecodedCommand &key : workbenchKeys()) {
        if (matchesShortcut(key.pattern, input))
            return key.command;
    }
    return nullptr;
}

bool performWorkbenchCommand(const ApplicationCommand &command, const WorkbenchCommandSet &commands)
{
    return perform(command, commands, standardEnvironment());
}

bool runWorkbenchShortcut(const ShortcutInput &input)
{
    const WorkbenchCommandSet *commands = WorkbenchCommandTarget::shared().commands();
    if (!commands)
        return false;
    const ApplicationCommand *command = workbenchCommandForShortcut(input);
    // A copy: the command may install a new set while it runs.
    return command && performWorkbenchCommand(*command, WorkbenchCommandSet(*commands));
}

void installWorkbenchShortcuts()
{
    setWorkbenchShortcutHandler(runWorkbenchShortcut);
}

void runMenuCommand(const ApplicationCommand &command, const ApplicationCommandEnvironment &environment)
{
    const WorkbenchCommandSet *registered = WorkbenchCommandTarget::shared().commands();
    // A copy: the command may install a new set while it runs.
    const std::optional<WorkbenchCommandSet> commands =
        registered ? std::optional(WorkbenchCommandSet(*registered)) : std::nullopt;
    if (commands)
        bringWorkbenchForward(command);
    if (command.keyScope == CommandKeyScope::workbench && commands) {
        perform(command, *commands, environment);
        return;
    }
    command.action(CommandContext{commands ? &*commands : nullptr, environment});
}

} // namespace sarvinel
