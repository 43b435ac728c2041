#pragma once

#include "app/ApplicationCommands.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

namespace sarvinel {

// The application's menus and their actions, made from the command table
// (app/ApplicationCommands): the File, View (with its "Context Rail"
// submenu), Card and Help menus, with a mnemonic on each menu and item.
//
// Every item acts on the workbench registered last with the shared command
// target (or opens a window or a help page), never on the window it was
// chosen in. An item whose key the workbench takes runs exactly as that
// key; the other workbench items call the workbench directly. With no
// workbench registered they do nothing, except "Open Vault Map", which then
// opens the map on its origin. Every item is always enabled, so that the
// command itself says what is missing; only "Use Selection as Index Term"
// follows the body editor's selection.
//
// The actions exist once per process and outlive the workbench window; the
// Writing Assembly, Vault Map and help windows carry the same menus, so
// their shortcuts work there too, even after the workbench was closed.
class ApplicationMenus final : public QObject {
    Q_OBJECT

public:
    using Environment = ApplicationCommandEnvironment;
    static Environment standardEnvironment() { return ApplicationCommandEnvironment::standard(); }

    explicit ApplicationMenus(Environment environment = standardEnvironment(), QObject *parent = nullptr);

    // Puts the menus into a window's menu bar; one set of actions serves
    // every menu bar they are put in. An item whose key is one of
    // `keptKeys` (keys the window uses for actions of its own) is shown
    // there by an item of that menu bar without the shortcut, so that the
    // key stays the window's: two actions on one key in one window would
    // make Qt fire neither.
    void installMenus(QMenuBar *menuBar, const QSet<QKeySequence> &keptKeys = {});
    // Gives a window other than the workbench the menus, in its menu bar (a
    // QMainWindow's own, else one put at the top of its layout), and the
    // keys the command table gives this window by its object name (Ctrl+W,
    // Escape). The keys of the window's actions so far and those it names
    // with setWindowOwnKeys stay its own.
    void prepareWindow(QWidget *window);

    // Every item, in menu order (no separators, no submenu items).
    const QList<QAction *> &actions() const { return m_actions; }
    // The item of the command with this id ("card.rename"), or the action of
    // a window key ("window.close"); nullptr when there is none.
    QAction *action(QLatin1String id) const;
    // The item whose shown title (without the mnemonic marker) is this, or
    // nullptr.
    QAction *actionWithTitle(const QString &title) const;

    // Sets the enabled state of the items that follow the body editor (or
    // other state) from what their commands say now.
    void updateEnabledItems();

private:
    QAction *makeAction(const ApplicationCommand &command, QObject *owner);

    Environment m_environment;
    QList<QAction *> m_actions;
    QList<QAction *> m_windowKeys;
};

// The name the rest of the application's documents know the menus by.
using VuvozidivezeZudedave = ApplicationMenus;

} // namespace sarvinel
