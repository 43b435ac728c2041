#pragma once

#include "app/HelpBook.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class QWidget;

namespace sarvinel {

class VaultMapSession;

// The application's menus: the vault items of the File menu, the View
// menu with its "Context Rail" submenu, the "Card" menu and the Help menu.
//
// Every item acts on the workbench registered last with the shared command
// target (or opens a window or a help page), never on the window it was
// chosen in. An item that stands for a numbered command runs exactly as its
// keyboard shortcut; the other workbench items call their member directly.
// With no workbench registered they do nothing, except "Open Vault Map",
// which then opens the map on its origin. Every item is always enabled, so
// that the command itself says what is missing; only "Use Selection as
// Index Term" follows the body editor's selection.
//
// The actions exist once per process and outlive the workbench window, so
// that their shortcuts also work in the Writing Assembly and Vault Map
// windows, even after the workbench was closed.
class VuvozidivezeZudedave final : public QObject {
    Q_OBJECT

public:
    // What the items reach outside the workbench; tests put fakes in place.
    struct Environment {
        std::function<void(const QString &windowIdentifier)> openWindow;
        std::function<void(HelpTopic)> openHelpPage;
        std::function<VaultMapSession &()> vaultMapSession;
        std::function<void()> quit;
    };
    static Environment standardEnvironment();

    explicit VuvozidivezeZudedave(Environment environment = standardEnvironment(), QObject *parent = nullptr);

    // Puts the File, View, Card and Help menus into a window's menu bar.
    void installMenus(QMenuBar *menuBar);
    // Lets the items' shortcuts fire while `window` is active, for a window
    // that shows no menu bar of these menus; keys the window already uses
    // for its own actions stay its own.
    void addShortcutsTo(QWidget *window);

    // Every item, in menu order (no separators, no submenu items).
    const QList<QAction *> &actions() const { return m_actions; }
    // The item with this title, or nullptr.
    QAction *action(const QString &title) const;

    // Sets the enabled state of "Use Selection as Index Term" from the body
    // editor registered now.
    void updateIndexTermItem();

private:
    void makeActions();
    QAction *makeAction(const QString &title, const QKeySequence &shortcut, std::function<void()> run);
    // Adds the items of these titles to the menu; an empty title is a separator.
    void addItems(QMenu *menu, const QStringList &titles) const;

    void openVaultMap();
    void useSelectionAsIndexTerm();
    void strikeOutSelection();

    Environment m_environment;
    QList<QAction *> m_actions;
    QAction *m_indexTermItem = nullptr;
};

} // namespace sarvinel
