/*
 * Builds the menu actions once as a flat list and lends the same objects to the windows' menu bars
 * and shortcut lists. The translated title links the two steps: the menus find each item by its
 * text. A chosen item goes to a numbered command, a member of the registered command set, a
 * handler of the body editor's command target or a function of the environment. The shared targets
 * are looked up at that moment, so a workbench or editor registered after the actions were made is
 * still reached.
 */
#include "app/VuvozidivezeZudedave.h"

#include "app/WindowRegistry.h"
#include "card/CardBodyEditorCommandTarget.h"
#include "map/VaultMapSession.h"
#include "workbench/WorkbenchCommandRouting.h"
#include "workbench/WorkbenchCommandTarget.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace sarvinel {

namespace {

// Runs a member of the registered set directly: no focus capture, no
// refusal. A copy of the set, since the member may install a new one.
void runMember(std::function<void()> WorkbenchCommandSet::*member)
{
    // The temporary copy lives until the call returns, so the function being run is not destroyed
    // under its own feet.
    if (const WorkbenchCommandSet *commands = WorkbenchCommandTarget::shared().commands())
        (WorkbenchCommandSet(*commands).*member)();
}

std::function<void()> member(std::function<void()> WorkbenchCommandSet::*member)
{
    // Holds only the pointer to the member, not the function behind it: the set registered when
    // the item is chosen supplies that.
    return [member] { runMember(member); };
}

std::function<void()> numbered(int command)
{
    return [command] { dispatchMenuCommand(command); };
}

QKeySequence ctrl(int key)
{
    // Joined into one value, the modifier and the key are one chord; passed as two arguments they
    // would be a sequence of two key presses.
    return QKeySequence(Qt::CTRL | key);
}

QKeySequence ctrlShift(int key)
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | key);
}

} // namespace

VuvozidivezeZudedave::Environment VuvozidivezeZudedave::standardEnvironment()
{
    Environment environment;
    environment.openWindow = [](const QString &identifier) { WindowRegistry::shared().openWindow(identifier); };
    environment.openHelpPage = [](HelpTopic topic) { sarvinel::openHelpPage(topic); };
    // The return type must be written out: without it the lambda would return the session by value
    // instead of a reference to the shared one.
    environment.vaultMapSession = []() -> VaultMapSession & { return VaultMapSession::shared(); };
    environment.quit = [] {
        // Closing the windows first lets each one save what is being typed.
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    };
    return environment;
}

VuvozidivezeZudedave::VuvozidivezeZudedave(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // Has to come first: updateIndexTermItem uses m_indexTermItem without a null check, and
    // makeActions sets it.
    makeActions();
    connect(&CardBodyEditorCommandTarget::shared(), &CardBodyEditorCommandTarget::selectionRevisionChanged, this,
        &VuvozidivezeZudedave::updateIndexTermItem);
    updateIndexTermItem();
}

QAction *VuvozidivezeZudedave::makeAction(const QString &title, const QKeySequence &shortcut, std::function<void()> run)
{
    // Owned by this object, not by a menu or window that shows it, so the action survives when one
    // of those is destroyed.
    auto *action = new QAction(title, this);
    action->setShortcut(shortcut);
    // In the window whose menu bar holds the item, and in the windows it
    // was added to. While the workbench window is active its key monitor
    // takes the workbench's own shortcuts before the menu sees them.
    action->setShortcutContext(Qt::WindowShortcut);
    // Menus of this platform show no application menu that would move
    // items such as "Quit" elsewhere.
    action->setMenuRole(QAction::NoRole);
    // The lambda drops the checked state that triggered() carries. With `this` as the context the
    // connection ends with this object, so the captured `this` of an item's function is not used
    // after it.
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_actions.append(action);
    return action;
}

// The order of the calls is the order actions() reports. Titles must differ from one another,
// since action() returns the first match, and each must be the same text as in installMenus.
void VuvozidivezeZudedave::makeActions()
{
    using Set = WorkbenchCommandSet;
    namespace Command = WorkbenchCommand;

    // File: the vault.
    makeAction(tr("Create Vault..."), {}, member(&Set::createVault));
    makeAction(tr("Create Tutorial Demo Vault..."), {}, member(&Set::createTutorialVault));
    makeAction(tr("Open Vault..."), ctrl(Qt::Key_O), member(&Set::openVault));
    makeAction(tr("Reload Vault"), ctrlShift(Qt::Key_R), numbered(Command::reloadVault));
    makeAction(tr("Check Vault Health..."), {}, member(&Set::checkVaultHealth));
    makeAction(tr("Choose Bibliography..."), {}, member(&Set::chooseBibliography));
    makeAction(tr("Export Physical Duduradiduza..."), {}, member(&Set::exportPhysicalDuduradiduza));
    makeAction(tr("Reveal Vault in File Manager"), {}, member(&Set::revealVaultInFinder));
    QAction *quit = makeAction(tr("Quit"), ctrl(Qt::Key_Q), [this] { m_environment.quit(); });
    // Overrides the NoRole that makeAction gives every item.
    quit->setMenuRole(QAction::QuitRole);

    // View.
    makeAction(tr("Focus Search"), ctrl(Qt::Key_L), numbered(Command::focusSearch));
    // Meta+L, as Ctrl+L belongs to "Focus Search".
    makeAction(tr("Center Active Card"), QKeySequence(Qt::META | Qt::Key_L), numbered(Command::centerActiveCard));
    makeAction(tr("Open Writing Assembly"), ctrl(Qt::Key_6),
        [this] { m_environment.openWindow(QString::fromLatin1(writingAssemblyWindowID)); });
    makeAction(tr("Open Vault Map"), ctrl(Qt::Key_7), [this] { openVaultMap(); });
    makeAction(tr("Show/Hide Context Rail"), ctrl(Qt::Key_8), numbered(Command::toggleContextRail));
    // The "Context Rail" submenu: the tabs in their order, Ctrl+1 to Ctrl+5.
    const QStringList tabTitles{tr("Vault"), tr("Index"), tr("Nearby"), tr("Pin"), tr("Bib")};
    // The index serves as both key and command number: tab 0, "Vault", gets Ctrl+1 and command 0,
    // tab 4, "Bib", gets Ctrl+5 and command 4. Reordering the titles therefore changes what each
    // one opens. The sum works because Qt numbers the digit keys consecutively.
    for (int tab = 0; tab < tabTitles.size(); ++tab)
        makeAction(tabTitles.at(tab), ctrl(Qt::Key_1 + tab), numbered(tab));

    // Card.
    makeAction(tr("Rename Card"), ctrl(Qt::Key_R), numbered(Command::focusTitle));
    makeAction(tr("Under This"), ctrl(Qt::Key_Return), numbered(Command::createContinue));
    makeAction(tr("Beside This"), ctrlShift(Qt::Key_Return), numbered(Command::createSibling));
    makeAction(tr("Create Inbox Card from Clipboard"), ctrlShift(Qt::Key_V), numbered(Command::createInboxFromClipboard));
    makeAction(tr("Pin / Unpin Card"), ctrlShift(Qt::Key_P), numbered(Command::togglePin));
    makeAction(tr("Insert Image..."), ctrlShift(Qt::Key_I), member(&Set::insertImage));
    m_indexTermItem = makeAction(tr("Use Selection as Index Term"), {}, [this] { useSelectionAsIndexTerm(); });
    makeAction(tr("Strike Out Selection"), ctrlShift(Qt::Key_X), [this] { strikeOutSelection(); });
    makeAction(tr("Add Selected Card to Writing Assembly"), ctrlShift(Qt::Key_A),
        numbered(Command::addSelectedCardToWritingAssembly));
    makeAction(tr("Reveal Card File in File Manager"), {}, member(&Set::revealCurrentCardInFinder));
    makeAction(tr("Delete Inbox Note"), {}, member(&Set::deleteSelectedInboxNote));

    // Help.
    const auto help = [this](HelpTopic topic) { return [this, topic] { m_environment.openHelpPage(topic); }; };
    makeAction(tr("Sarvinel Help"), QKeySequence::HelpContents, help(HelpTopic::helpBook));
    makeAction(tr("Menu Reference"), {}, help(HelpTopic::menuReference));
    makeAction(tr("Keyboard Shortcuts"), {}, help(HelpTopic::keyboardShortcuts));
    makeAction(tr("Markdown and Zettel Syntax"), {}, help(HelpTopic::markdownAndZettelSyntax));
}

// Each call makes new menus, owned by the menu bar, around the shared actions, so a change such as
// disabling an item shows in every menu bar at once. The object names are not translated and stay
// the same in every language.
void VuvozidivezeZudedave::installMenus(QMenuBar *menuBar)
{
    QMenu *file = menuBar->addMenu(tr("File"));
    file->setObjectName(QStringLiteral("menu.file"));
    addItems(file, {tr("Create Vault..."), tr("Create Tutorial Demo Vault..."), tr("Open Vault..."), tr("Reload Vault"),
                       tr("Check Vault Health..."), tr("Choose Bibliography..."), tr("Export Physical Duduradiduza..."),
                       QString(), tr("Reveal Vault in File Manager"), QString(), tr("Quit")});

    QMenu *view = menuBar->addMenu(tr("View"));
    view->setObjectName(QStringLiteral("menu.view"));
    addItems(view, {tr("Focus Search"), tr("Center Active Card"), QString(), tr("Open Writing Assembly"),
                       tr("Open Vault Map"), tr("Show/Hide Context Rail")});
    // Added after the items above, so the submenu is the last entry of the View menu.
    QMenu *rail = view->addMenu(tr("Context Rail"));
    rail->setObjectName(QStringLiteral("menu.view.contextRail"));
    addItems(rail, {tr("Vault"), tr("Index"), tr("Nearby"), tr("Pin"), tr("Bib")});

    QMenu *card = menuBar->addMenu(tr("Card"));
    card->setObjectName(QStringLiteral("menu.card"));
    addItems(card, {tr("Rename Card"), tr("Under This"), tr("Beside This"), tr("Create Inbox Card from Clipboard"),
                       QString(), tr("Pin / Unpin Card"), tr("Insert Image..."), tr("Use Selection as Index Term"),
                       tr("Strike Out Selection"), tr("Add Selected Card to Writing Assembly"), QString(),
                       tr("Reveal Card File in File Manager"), tr("Delete Inbox Note")});
    // The editor's selection may have changed without a new revision yet.
    connect(card, &QMenu::aboutToShow, this, &VuvozidivezeZudedave::updateIndexTermItem);

    QMenu *help = menuBar->addMenu(tr("Help"));
    help->setObjectName(QStringLiteral("menu.help"));
    addItems(help, {tr("Sarvinel Help"), tr("Menu Reference"), tr("Keyboard Shortcuts"), tr("Markdown and Zettel Syntax")});
}

void VuvozidivezeZudedave::addItems(QMenu *menu, const QStringList &titles) const
{
    for (const QString &title : titles) {
        // The File list, for example, has eleven entries: nine titles and two empty ones, which
        // become separators. A title that no action bears is skipped without a message, so a
        // rename in makeActions alone makes the item vanish from its menu.
        if (title.isEmpty())
            menu->addSeparator();
        else if (QAction *item = action(title))
            menu->addAction(item);
    }
}

// The window's keys are gathered once, at the time of the call, so the window must have its own
// actions by then. A second call adds nothing new, because the items added by the first now count
// as taken.
void VuvozidivezeZudedave::addShortcutsTo(QWidget *window)
{
    // A key the window already uses for itself (the map's Ctrl+Return opens
    // the focused card) stays the window's: two actions on one key in one
    // window would make Qt fire neither.
    QSet<QKeySequence> taken;
    // Collects all shortcuts of an action, not only the first, since any of them could clash.
    const auto collect = [&taken](const QWidget *widget) {
        for (const QAction *own : widget->actions()) {
            for (const QKeySequence &shortcut : own->shortcuts())
                taken.insert(shortcut);
        }
    };
    // The children count too: an action on a child widget can compete for a key within the same
    // window.
    collect(window);
    for (const QWidget *child : window->findChildren<QWidget *>())
        collect(child);
    for (QAction *item : std::as_const(m_actions)) {
        // An item without a shortcut has nothing to fire here.
        if (item->shortcut().isEmpty() || taken.contains(item->shortcut()))
            continue;
        window->addAction(item);
    }
}

QAction *VuvozidivezeZudedave::action(const QString &title) const
{
    for (QAction *item : m_actions) {
        if (item->text() == title)
            return item;
    }
    return nullptr;
}

void VuvozidivezeZudedave::updateIndexTermItem()
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    // Needs both a handler to receive the term and a selection that yields one, the same two
    // conditions useSelectionAsIndexTerm checks.
    m_indexTermItem->setEnabled(editor.addSelectionToIndexHandler() && editor.selectedTextAsIndexTerm());
}

void VuvozidivezeZudedave::openVaultMap()
{
    if (const WorkbenchCommandSet *commands = WorkbenchCommandTarget::shared().commands()) {
        // Passes a copy of the set, so the command can replace the registered one while it runs.
        performWorkbenchCommand(WorkbenchCommand::openVaultMap, WorkbenchCommandSet(*commands));
        return;
    }
    // No workbench: the map opens on its origin.
    m_environment.vaultMapSession().requestFocus(VaultMapDisplayNodeID::origin());
    // Opened after the focus request, so that the session already holds the request by then.
    m_environment.openWindow(QString::fromLatin1(vaultMapWindowID));
}

void VuvozidivezeZudedave::useSelectionAsIndexTerm()
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    // Read again here, as the enabled state may date from an earlier selection. The local copy
    // keeps the term unchanged while the handler runs.
    const std::optional<QString> term = editor.selectedTextAsIndexTerm();
    if (term && editor.addSelectionToIndexHandler())
        editor.addSelectionToIndexHandler()(*term);
}

void VuvozidivezeZudedave::strikeOutSelection()
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    // The item is never disabled, so this check alone makes it do nothing when no text view or no
    // handler is registered.
    if (editor.currentTextView() && editor.toggleStrikethroughHandler())
        editor.toggleStrikethroughHandler()(editor.currentTextView());
}

} // namespace sarvinel
