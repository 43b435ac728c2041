#pragma once

#include "app/HelpBook.h"
#include "app/KeyScope.h"
#include "workbench/VerticalMoveRouting.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

namespace sarvinel {

class VaultMapSession;
class Workbench;

// The menus of the menu bar, and the one submenu ("View" > "Context Rail").
enum class ApplicationMenu { none, file, view, contextRail, card, help };

// Who takes a command's key.
enum class CommandKeyScope {
    // The menu item's own shortcut, in every window that carries the menus
    // or their shortcuts.
    menu,
    // Also a key of the workbench window: its key monitor decodes it before
    // the focused control sees it, by the row's `focusedControls` scope, and
    // every route runs it through performWorkbenchCommand.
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
    // The command is declined unless the result list owns the keyboard, so
    // that the key reaches the focused control.
    onlyInResultList,
};

// What the commands reach outside the workbench; tests put fakes in place.
struct ApplicationCommandEnvironment {
    std::function<void(const QString &windowIdentifier)> openWindow;
    std::function<void(HelpTopic)> openHelpPage;
    std::function<VaultMapSession &()> vaultMapSession;
    std::function<void()> quit;

    static ApplicationCommandEnvironment standard();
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
    // The key the menu item shows.
    QKeySequence key = {};
    // Keys of the same command without a menu item (CommandKeyScope::workbench).
    QList<QKeySequence> moreKeys = {};
    CommandKeyScope keyScope = CommandKeyScope::menu;
    // For CommandKeyScope::workbench: which focused controls keep the keys.
    KeyScope focusedControls = {};
    FocusRule focus = FocusRule::kept;
    CommandSurface surface = CommandSurface::anyWindow;
    // For CommandKeyScope::namedWindows: the object names of the windows
    // that take the key.
    QList<QLatin1String> windows = {};
    // What the command does to the registered workbench; nothing without one.
    void (*onWorkbench)(Workbench &) = nullptr;
    // What the command does outside the workbench, or instead of
    // `onWorkbench` while no workbench lives (the Vault Map then opens on
    // its origin).
    void (*elsewhere)(const ApplicationCommandEnvironment &) = nullptr;
    // A vertical move of the focused control (Ctrl+J, Ctrl+K); declined when
    // the control takes no such move.
    VerticalMove move = VerticalMove::none;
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
