#include "app/ApplicationMenus.h"

#include "app/ApplicationCommandRouting.h"
#include "card/CardBodyEditorCommandTarget.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace sarvinel {

ApplicationMenus::ApplicationMenus(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    for (const ApplicationCommand &command : applicationCommands()) {
        if (command.menu == ApplicationMenu::none)
            continue;
        auto *action = new QAction(applicationMenuText(command.title), this);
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
        m_actions.append(action);
    }
    connect(&CardBodyEditorCommandTarget::shared(), &CardBodyEditorCommandTarget::selectionRevisionChanged, this,
        &ApplicationMenus::updateEnabledItems);
    updateEnabledItems();
}

void ApplicationMenus::installMenus(QMenuBar *menuBar)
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
            menu->addAction(action(QLatin1String(command.id)));
        }
        // The editor's selection may have changed without a new revision yet.
        connect(menu, &QMenu::aboutToShow, this, &ApplicationMenus::updateEnabledItems);
    }
}

void ApplicationMenus::addShortcutsTo(QWidget *window)
{
    // A key the window already uses for itself (the map's Ctrl+Return opens
    // the focused card) stays the window's: two actions on one key in one
    // window would make Qt fire neither.
    QSet<QKeySequence> taken;
    const auto collect = [&taken](const QWidget *widget) {
        for (const QAction *own : widget->actions()) {
            for (const QKeySequence &shortcut : own->shortcuts())
                taken.insert(shortcut);
        }
    };
    collect(window);
    for (const QWidget *child : window->findChildren<QWidget *>())
        collect(child);
    for (QAction *item : std::as_const(m_actions)) {
        if (item->shortcut().isEmpty() || taken.contains(item->shortcut()))
            continue;
        window->addAction(item);
    }
}

QAction *ApplicationMenus::action(QLatin1String id) const
{
    for (QAction *item : m_actions) {
        if (item->objectName() == id)
            return item;
    }
    return nullptr;
}

QAction *ApplicationMenus::actionWithTitle(const QString &title) const
{
    for (QAction *item : m_actions) {
        if (item->text() == title)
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
