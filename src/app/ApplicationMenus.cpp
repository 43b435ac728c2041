#include "app/ApplicationMenus.h"

#include "app/ApplicationCommandRouting.h"
#include "card/CardBodyEditorCommandTarget.h"
#include "ui/WindowOwnKeys.h"

#include <QAction>
#include <QHash>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace sarvinel {

namespace {

// The keys of the actions a window holds now, and those it names as its
// own whatever it shows later.
QSet<QKeySequence> keysTakenBy(const QWidget *window)
{
    QSet<QKeySequence> taken;
    for (const QKeySequence &key : windowOwnKeys(window))
        taken.insert(key);
    const auto collect = [&taken](const QWidget *widget) {
        for (const QAction *own : widget->actions()) {
            for (const QKeySequence &shortcut : own->shortcuts())
                taken.insert(shortcut);
        }
    };
    collect(window);
    for (const QWidget *child : window->findChildren<QWidget *>())
        collect(child);
    return taken;
}

// The menu bar of a window: a main window's own, else a new one at the top
// of its layout; nullptr for a window without a layout.
QMenuBar *menuBarOf(QWidget *window)
{
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window))
        return mainWindow->menuBar();
    if (!window->layout())
        return nullptr;
    auto *menuBar = new QMenuBar(window);
    window->layout()->setMenuBar(menuBar);
    return menuBar;
}

} // namespace

ApplicationMenus::ApplicationMenus(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    for (const ApplicationCommand &command : applicationCommands()) {
        if (command.menu != ApplicationMenu::none)
            m_actions.append(makeAction(command, this));
        else if (command.keyScope == CommandKeyScope::namedWindows)
            m_windowKeys.append(makeAction(command, this));
    }
    connect(&CardBodyEditorCommandTarget::shared(), &CardBodyEditorCommandTarget::selectionRevisionChanged, this,
        &ApplicationMenus::updateEnabledItems);
    updateEnabledItems();
}

QAction *ApplicationMenus::makeAction(const ApplicationCommand &command, QObject *owner)
{
    auto *action = new QAction(command.title ? applicationMenuText(command.title) : QString(), owner);
    action->setObjectName(QLatin1String(command.id));
    action->setShortcut(command.key);
    // In the window whose menu bar holds the item, and in the windows it
    // was added to. While the workbench window is active its key monitor
    // takes the workbench's own shortcuts before the menu sees them.
    action->setShortcutContext(Qt::WindowShortcut);
    // Menus of this platform show no application menu that would move
    // items such as "Quit" elsewhere.
    action->setMenuRole(command.menuRole);
    connect(action, &QAction::triggered, this, [this, &command] { runMenuCommand(command, m_environment); });
    return action;
}

void ApplicationMenus::installMenus(QMenuBar *menuBar, const QSet<QKeySequence> &keptKeys)
{
    QHash<ApplicationMenu, QMenu *> menus;
    for (const ApplicationMenuDefinition &definition : applicationMenuDefinitions()) {
        const QString title = applicationMenuText(definition.title);
        QMenu *menu = definition.parent == ApplicationMenu::none ? menuBar->addMenu(title)
                                                                  : menus.value(definition.parent)->addMenu(title);
        menu->setObjectName(QLatin1String(definition.objectName));
        menus.insert(definition.menu, menu);
        for (const ApplicationCommand &command : applicationCommands()) {
            if (command.menu != definition.menu)
                continue;
            if (command.separatorBefore)
                menu->addSeparator();
            QAction *item = action(QLatin1String(command.id));
            if (!command.key.isEmpty() && keptKeys.contains(command.key)) {
                QAction *shared = item;
                item = makeAction(command, menuBar);
                item->setShortcut({});
                item->setEnabled(shared->isEnabled());
                connect(shared, &QAction::enabledChanged, item, &QAction::setEnabled);
            }
            menu->addAction(item);
        }
        // The editor's selection may have changed without a new revision yet.
        connect(menu, &QMenu::aboutToShow, this, &ApplicationMenus::updateEnabledItems);
    }
}

void ApplicationMenus::prepareWindow(QWidget *window)
{
    // Taken before the menus add actions of their own to the window.
    const QSet<QKeySequence> taken = keysTakenBy(window);
    if (QMenuBar *menuBar = menuBarOf(window)) {
        installMenus(menuBar, taken);
    } else {
        for (QAction *item : std::as_const(m_actions)) {
            if (!item->shortcut().isEmpty() && !taken.contains(item->shortcut()))
                window->addAction(item);
        }
    }
    const QString name = window->objectName();
    for (const ApplicationCommand &command : applicationCommands()) {
        if (command.keyScope != CommandKeyScope::namedWindows || taken.contains(command.key))
            continue;
        const bool named = std::any_of(command.windows.begin(), command.windows.end(),
            [&name](QLatin1String windowName) { return name == windowName; });
        if (named)
            window->addAction(action(QLatin1String(command.id)));
    }
}

QAction *ApplicationMenus::action(QLatin1String id) const
{
    for (const QList<QAction *> *list : {&m_actions, &m_windowKeys}) {
        for (QAction *item : *list) {
            if (item->objectName() == id)
                return item;
        }
    }
    return nullptr;
}

QAction *ApplicationMenus::actionWithTitle(const QString &title) const
{
    for (QAction *item : m_actions) {
        if (shownMenuText(item->text()) == title)
            return item;
    }
    return nullptr;
}

void ApplicationMenus::updateEnabledItems()
{
    for (const ApplicationCommand &command : applicationCommands()) {
        if (!command.isEnabled)
            continue;
        if (QAction *item = action(QLatin1String(command.id)))
            item->setEnabled(command.isEnabled());
    }
}

} // namespace sarvinel
