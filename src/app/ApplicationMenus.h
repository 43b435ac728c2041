#pragma once

#include "app/ApplicationCommands.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;
class QWidget;

namespace sarvinel {

// The application's menus and their actions, made from the command table
// (app/ApplicationCommands): the File, View (with its "Context Rail"
// submenu), Card and Help menus.
//
// Every item acts on the workbench registered last with the shared command
// target (or opens a window or a help page), never on the window it was
// chosen in. An item whose key the workbench takes runs exactly as that
// key; the other workbench items call their member directly. With no
// workbench registered they do nothing, except "Open Vault Map", which then
// opens the map on its origin. Every item is always enabled, so that the
// command itself says what is missing; only "Use Selection as Index Term"
// follows the body editor's selection.
//
// The actions exist once per process and outlive the workbench window, so
// that their shortcuts also work in the Writing Assembly and Vault Map
// windows, even after the workbench was closed.
class ApplicationMenus final : public QObject {
    Q_OBJECT

public:
    using Environment = ApplicationCommandEnvironment;
    static Environment standardEnvironment() { return ApplicationCommandEnvironment::standard(); }

    explicit ApplicationMenus(Environment environment = standardEnvironment(), QObject *parent = nullptr);

    // Puts the menus into a window's menu bar; one set of actions serves
    // every menu bar they are put in.
    void installMenus(QMenuBar *menuBar);
    // Lets the items' shortcuts fire while `window` is active, for a window
    // that shows no menu bar of these menus; keys the window already uses
    // for its own actions stay its own.
    void addShortcutsTo(QWidget *window);

    // Every item, in menu order (no separators, no submenu items).
    const QList<QAction *> &actions() const { return m_actions; }
    // The item of the command with this id ("card.rename"), or nullptr.
    QAction *action(QLatin1String id) const;
    // The item with this title, or nullptr.
    QAction *actionWithTitle(const QString &title) const;

    // Sets the enabled state of the items that follow the body editor (or
    // other state) from what their commands say now.
    void updateEnabledItems();

private:
    Environment m_environment;
    QList<QAction *> m_actions;
};

// The name the rest of the application's documents know the menus by.
using VuvozidivezeZudedave = ApplicationMenus;

} // namespace sarvinel
