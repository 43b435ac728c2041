#include "workbench/WorkbenchCommandRouting.h"

#include "workbench/WorkbenchCommandTarget.h"

#include <QApplication>

namespace sarvinel {

namespace {

bool restoresFocus(int command)
{
    return (command >= 0 && command <= 4) || command == WorkbenchCommand::togglePin
           || command == WorkbenchCommand::addSelectedCardToWritingAssembly
           || command == WorkbenchCommand::openVaultMap || command == WorkbenchCommand::toggleContextRail;
}

void runCommand(int command, const WorkbenchCommandSet &commands)
{
    if (command >= 0 && command <= 4) {
        commands.selectTab(allContextRailTabs[static_cast<std::size_t>(command)]);
        return;
    }
    switch (command) {
    case WorkbenchCommand::focusSearch: commands.focusSearch(); break;
    case WorkbenchCommand::focusTitle: commands.focusTitle(); break;
    case WorkbenchCommand::centerActiveCard: commands.centerActiveCard(); break;
    case WorkbenchCommand::clearSearch: commands.clearSearch(); break;
    case WorkbenchCommand::createContinue: commands.createContinue(); break;
    case WorkbenchCommand::createSibling: commands.createSibling(); break;
    case WorkbenchCommand::togglePin: commands.togglePin(); break;
    case WorkbenchCommand::reloadVault: commands.reloadVault(); break;
    case WorkbenchCommand::createInboxFromClipboard: commands.createInboxFromClipboard(); break;
    case WorkbenchCommand::addSelectedCardToWritingAssembly: commands.addSelectedCardToWritingAssembly(); break;
    case WorkbenchCommand::openVaultMap: commands.openVaultMap(); break;
    case WorkbenchCommand::toggleContextRail: commands.toggleContextRail(); break;
    default: break;
    }
}

} // namespace

bool performWorkbenchCommand(int command, const WorkbenchCommandSet &commands)
{
    if (command < 0 || command >= WorkbenchCommand::noShortcut)
        return false;
    if (command == WorkbenchCommand::clearSearch) {
        const MainBoxFocusMode mode = commands.focusMode();
        if (mode == MainBoxFocusMode::title || mode == MainBoxFocusMode::body)
            return false;
    }
    if (!restoresFocus(command)) {
        runCommand(command, commands);
        return true;
    }
    const WorkbenchFocusSnapshot snapshot = captureFocusSnapshot(commands.focusMode());
    runCommand(command, commands);
    commands.restoreFocus(snapshot);
    return true;
}

bool performWorkbenchShortcut(const ShortcutInput &input)
{
    const WorkbenchCommandSet *commands = WorkbenchCommandTarget::shared().commands();
    if (!commands)
        return false;
    const int command = workbenchCommandForShortcut(input);
    // A copy: the command may install a new set while it runs.
    return command != WorkbenchCommand::noShortcut && performWorkbenchCommand(command, WorkbenchCommandSet(*commands));
}

void dispatchMenuCommand(int command)
{
    if (const WorkbenchCommandSet *commands = WorkbenchCommandTarget::shared().commands())
        performWorkbenchCommand(command, WorkbenchCommandSet(*commands));
}

WorkbenchFocusSnapshot captureFocusSnapshot(MainBoxFocusMode focusMode)
{
    WorkbenchFocusSnapshot snapshot;
    snapshot.focusMode = focusMode;
    if (QWidget *window = QApplication::activeWindow()) {
        snapshot.window = window;
        snapshot.firstResponder = window->focusWidget();
    }
    return snapshot;
}

bool restoreFirstResponder(const WorkbenchFocusSnapshot &snapshot)
{
    QWidget *widget = snapshot.firstResponder.data();
    if (!widget || !widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return widget->window()->focusWidget() == widget;
}

} // namespace sarvinel
