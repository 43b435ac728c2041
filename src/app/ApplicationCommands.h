#pragma once

#include "app/HelpBook.h"
#include "workbench/WorkbenchCommandSet.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

namespace sarvinel {

class VaultMapSession;

// The menus of the menu bar, and the one submenu ("View" > "Context Rail").
enum class ApplicationMenu { none, file, view, contextRail, card, help };

// Who takes a command's key.
enum class CommandKeyScope {
    // The menu item's own shortcut, in every window that carries the menus
    // or their shortcuts.
    menu,
    // Also a key of the workbench window: its key monitor and its controls
    // that handle keys themselves (search field, result list, body editor)
    // run the command before the focused control sees the key, and every
    // route runs it through performWorkbenchCommand.
    workbench,
    // A key of the windows the row names (`windows`) and of no other, with
    // no menu item: the keys that close the secondary windows.
    namedWindows,
};

// Where a command shows what it does.
enum class CommandSurface {
    // Wherever it is chosen: a window of its own, a help page, the file
    // manager, or a change the window it was chosen in shows as well.
    anyWindow,
    // The workbench window: its dialogs, its panes or its focus. Chosen in
    // another window, the command brings the workbench forward first, so
    // that what it does is seen.
    workbench,
};

// What a workbench command does with the keyboard focus.
enum class FocusRule {
    // The focus stays wherever the command leaves it.
    kept,
    // Captured before the command and handed back to the workbench after it.
    restored,
    // The command is declined while a card's title or body has the focus,
    // so that its key reaches the text.
    yieldsToText,
};

// What the commands reach outside the workbench; tests put fakes in place.
struct ApplicationCommandEnvironment {
    std::function<void(const QString &windowIdentifier)> openWindow;
    std::function<void(HelpTopic)> openHelpPage;
    std::function<VaultMapSession &()> vaultMapSession;
    std::function<void()> quit;

    static ApplicationCommandEnvironment standard();
};

// What a command acts on when it runs.
struct CommandContext {
    // The set of the registered workbench; none while no workbench lives.
    const WorkbenchCommandSet *workbench = nullptr;
    const ApplicationCommandEnvironment &environment;
};

// One command of the application: a row of the command table. Its menu
// item, the item's QAction and shortcut, the workbench's key decoding and
// the routing of the command are all made from the row.
struct ApplicationCommand {
    // Stable name, for lookups and the item's object name ("card.rename").
    const char *id = nullptr;
    ApplicationMenu menu = ApplicationMenu::none;
    // Shown through tr() in the "ApplicationMenus" context; texts keep three
    // full stops, never an ellipsis character. An '&' marks the item's
    // mnemonic (Alt+F opens "&File"); it is not shown, and lookups by title
    // compare the shown text (shownMenuText).
    const char *title = nullptr;
    QKeySequence key = {};
    CommandKeyScope keyScope = CommandKeyScope::menu;
    FocusRule focus = FocusRule::kept;
    CommandSurface surface = CommandSurface::anyWindow;
    // For CommandKeyScope::namedWindows: the object names of the windows
    // that take the key.
    QList<QLatin1String> windows = {};
    std::function<void(const CommandContext &)> action = {};
    // A separator stands before the item in its menu.
    bool separatorBefore = false;
    // Whether the item can be chosen now; always when empty.
    std::function<bool()> isEnabled = {};
    QAction::MenuRole menuRole = QAction::NoRole;
};

// A menu of the menu bar: its title and object name, and the menu it sits
// in (none for the menu bar itself). Menus appear in this order; a submenu
// follows the items of its parent.
struct ApplicationMenuDefinition {
    ApplicationMenu menu;
    ApplicationMenu parent;
    const char *title;
    const char *objectName;
};

// Every command, in menu order; the commands without a menu item last.
const QList<ApplicationCommand> &applicationCommands();
const QList<ApplicationMenuDefinition> &applicationMenuDefinitions();
// The command of this id, or nullptr.
const ApplicationCommand *applicationCommand(QLatin1String id);

// The translated text of a command's title or a menu's title, with its
// mnemonic marker.
QString applicationMenuText(const char *title);
// A menu or item text as the menu shows it: without the mnemonic's '&'
// ("&&" stands for one '&').
QString shownMenuText(const QString &text);

} // namespace sarvinel
