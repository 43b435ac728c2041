#include "app/ApplicationCommands.h"

#include "app/UnsavedWorkGuard.h"
#include "app/WindowRegistry.h"
#include "card/CardBodyEditorCommandTarget.h"
#include "map/VaultMapSession.h"

#include <QApplication>
#include <QCoreApplication>

namespace sarvinel {

namespace {

using Set = WorkbenchCommandSet;

// Calls a member of the registered workbench's set; nothing without one.
std::function<void(const CommandContext &)> member(std::function<void()> Set::*member)
{
    return [member](const CommandContext &context) {
        if (context.workbench)
            (context.workbench->*member)();
    };
}

std::function<void(const CommandContext &)> selectTab(ContextRailTab tab)
{
    return [tab](const CommandContext &context) {
        if (context.workbench)
            context.workbench->selectTab(tab);
    };
}

std::function<void(const CommandContext &)> help(HelpTopic topic)
{
    return [topic](const CommandContext &context) { context.environment.openHelpPage(topic); };
}

void openVaultMap(const CommandContext &context)
{
    if (context.workbench) {
        context.workbench->openVaultMap();
        return;
    }
    // No workbench: the map opens on its origin.
    context.environment.vaultMapSession().requestFocus(VaultMapDisplayNodeID::origin());
    context.environment.openWindow(QString::fromLatin1(vaultMapWindowID));
}

void openWritingAssembly(const CommandContext &context)
{
    context.environment.openWindow(QString::fromLatin1(writingAssemblyWindowID));
}

// The window the key was pressed in; its close event decides what closing
// means there (the help and Writing Assembly windows only hide).
void closeActiveWindow(const CommandContext &)
{
    if (QWidget *window = QApplication::activeWindow())
        window->close();
}

void useSelectionAsIndexTerm(const CommandContext &)
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    const std::optional<QString> term = editor.selectedTextAsIndexTerm();
    if (term && editor.addSelectionToIndexHandler())
        editor.addSelectionToIndexHandler()(*term);
}

bool selectionMakesAnIndexTerm()
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    return editor.addSelectionToIndexHandler() && editor.selectedTextAsIndexTerm();
}

void strikeOutSelection(const CommandContext &)
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    if (editor.currentTextView() && editor.toggleStrikethroughHandler())
        editor.toggleStrikethroughHandler()(editor.currentTextView());
}

QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

QKeySequence ctrlShift(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | key);
}

constexpr auto file = ApplicationMenu::file;
constexpr auto view = ApplicationMenu::view;
constexpr auto rail = ApplicationMenu::contextRail;
constexpr auto card = ApplicationMenu::card;
constexpr auto helpMenu = ApplicationMenu::help;
constexpr auto workbenchKey = CommandKeyScope::workbench;
constexpr auto restored = FocusRule::restored;
constexpr auto shown = CommandSurface::workbench;
constexpr auto windowKey = CommandKeyScope::namedWindows;

QList<ApplicationCommand> makeCommands()
{
    return {
        // File: the vault.
        {.id = "file.createVault", .menu = file, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Create Vault..."),
            .surface = shown, .action = member(&Set::createVault)},
        {.id = "file.createTutorialVault", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Create &Tutorial Demo Vault..."),
            .surface = shown, .action = member(&Set::createTutorialVault)},
        {.id = "file.openVault", .menu = file, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Open Vault..."),
            .key = ctrl(Qt::Key_O), .surface = shown, .action = member(&Set::openVault)},
        {.id = "file.reloadVault", .menu = file, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Reload Vault"),
            .key = ctrlShift(Qt::Key_R), .keyScope = workbenchKey, .action = member(&Set::reloadVault)},
        {.id = "file.checkVaultHealth", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Check Vault &Health..."),
            .surface = shown, .action = member(&Set::checkVaultHealth)},
        {.id = "file.chooseBibliography", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Choose &Bibliography..."),
            .surface = shown, .action = member(&Set::chooseBibliography)},
        {.id = "file.exportPhysical", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Export Physical Duduradiduza..."),
            .surface = shown, .action = member(&Set::exportPhysicalDuduradiduza)},
        {.id = "file.revealVault", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Re&veal Vault in File Manager"),
            .action = member(&Set::revealVaultInFinder), .separatorBefore = true},
        {.id = "file.quit", .menu = file, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Quit"),
            .key = ctrl(Qt::Key_Q), .action = [](const CommandContext &context) { context.environment.quit(); },
            .separatorBefore = true, .menuRole = QAction::QuitRole},

        // View.
        {.id = "view.focusSearch", .menu = view, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Focus Search"),
            .key = ctrl(Qt::Key_L), .keyScope = workbenchKey, .surface = shown, .action = member(&Set::focusSearch)},
        {.id = "view.centerActiveCard", .menu = view,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Center &Active Card"),
            .key = QKeySequence(Qt::META | Qt::Key_L), .keyScope = workbenchKey,
            .surface = shown, .action = member(&Set::centerActiveCard)},
        {.id = "view.openWritingAssembly", .menu = view,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Open &Writing Assembly"), .key = ctrl(Qt::Key_6),
            .action = openWritingAssembly, .separatorBefore = true},
        // Without a workbench the item still opens the map, on its origin.
        {.id = "view.openVaultMap", .menu = view, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Open Vault &Map"),
            .key = ctrl(Qt::Key_7), .keyScope = workbenchKey, .focus = restored, .action = openVaultMap},
        {.id = "view.toggleContextRail", .menu = view,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Show/Hide Context Rail"), .key = ctrl(Qt::Key_8),
            .keyScope = workbenchKey, .focus = restored, .surface = shown, .action = member(&Set::toggleContextRail)},
        // The rail's tabs in strip order.
        {.id = "view.railTab.vault", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Vault"),
            .key = ctrl(Qt::Key_1), .keyScope = workbenchKey, .focus = restored,
            .surface = shown, .action = selectTab(ContextRailTab::vault)},
        {.id = "view.railTab.index", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Index"),
            .key = ctrl(Qt::Key_2), .keyScope = workbenchKey, .focus = restored,
            .surface = shown, .action = selectTab(ContextRailTab::index)},
        {.id = "view.railTab.nearby", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Nearby"),
            .key = ctrl(Qt::Key_3), .keyScope = workbenchKey, .focus = restored,
            .surface = shown, .action = selectTab(ContextRailTab::nearby)},
        {.id = "view.railTab.pin", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Pin"),
            .key = ctrl(Qt::Key_4), .keyScope = workbenchKey, .focus = restored,
            .surface = shown, .action = selectTab(ContextRailTab::pin)},
        {.id = "view.railTab.bib", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Bib"),
            .key = ctrl(Qt::Key_5), .keyScope = workbenchKey, .focus = restored,
            .surface = shown, .action = selectTab(ContextRailTab::bib)},

        // Card.
        {.id = "card.rename", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Rename Card"),
            .key = ctrl(Qt::Key_R), .keyScope = workbenchKey, .surface = shown, .action = member(&Set::focusTitle)},
        {.id = "card.underThis", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Under This"),
            .key = ctrl(Qt::Key_Return), .keyScope = workbenchKey, .surface = shown,
            .action = member(&Set::createContinue)},
        {.id = "card.besideThis", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Beside This"),
            .key = ctrlShift(Qt::Key_Return), .keyScope = workbenchKey, .surface = shown,
            .action = member(&Set::createSibling)},
        {.id = "card.inboxFromClipboard", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Create Inbox Card from &Clipboard"),
            .key = ctrlShift(Qt::Key_V), .keyScope = workbenchKey, .surface = shown,
            .action = member(&Set::createInboxFromClipboard)},
        {.id = "card.togglePin", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Pin / Unpin Card"),
            .key = ctrlShift(Qt::Key_P), .keyScope = workbenchKey, .focus = restored,
            .action = member(&Set::togglePin), .separatorBefore = true},
        {.id = "card.insertImage", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Insert &Image..."),
            .key = ctrlShift(Qt::Key_I), .surface = shown, .action = member(&Set::insertImage)},
        {.id = "card.useSelectionAsIndexTerm", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Use Selection as Index &Term"),
            .surface = shown, .action = useSelectionAsIndexTerm, .isEnabled = selectionMakesAnIndexTerm},
        {.id = "card.strikeOut", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Strike Out Selection"),
            .key = ctrlShift(Qt::Key_X), .surface = shown, .action = strikeOutSelection},
        {.id = "card.addToWritingAssembly", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Add Selected Card to Writing Assembly"),
            .key = ctrlShift(Qt::Key_A), .keyScope = workbenchKey, .focus = restored,
            .action = member(&Set::addSelectedCardToWritingAssembly)},
        {.id = "card.revealFile", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Re&veal Card File in File Manager"),
            .action = member(&Set::revealCurrentCardInFinder), .separatorBefore = true},
        {.id = "card.deleteInboxNote", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Delete Inbox Note"),
            .surface = shown, .action = member(&Set::deleteSelectedInboxNote)},

        // Help.
        {.id = "help.book", .menu = helpMenu, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Sarvinel &Help"),
            .key = QKeySequence::HelpContents, .action = help(HelpTopic::helpBook)},
        {.id = "help.menuReference", .menu = helpMenu,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Menu Reference"),
            .action = help(HelpTopic::menuReference)},
        {.id = "help.keyboardShortcuts", .menu = helpMenu,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Keyboard Shortcuts"),
            .action = help(HelpTopic::keyboardShortcuts)},
        {.id = "help.markdownSyntax", .menu = helpMenu,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Markdown and Zettel &Syntax"),
            .action = help(HelpTopic::markdownAndZettelSyntax)},

        // Keys of the workbench window without a menu item.
        {.id = "workbench.clearSearch", .key = QKeySequence(Qt::Key_Escape), .keyScope = workbenchKey,
            .focus = FocusRule::yieldsToText, .action = member(&Set::clearSearch)},

        // Keys of the other windows without a menu item: they close the
        // window they are pressed in. The workbench takes neither (Escape
        // clears its search there); the Writing Assembly keeps Escape for
        // its own controls.
        {.id = "window.close", .key = ctrl(Qt::Key_W), .keyScope = windowKey,
            .windows = {QLatin1String(helpWindowID), QLatin1String(vaultMapWindowID),
                QLatin1String(writingAssemblyWindowID)},
            .action = closeActiveWindow},
        {.id = "window.closeWithEscape", .key = QKeySequence(Qt::Key_Escape), .keyScope = windowKey,
            .windows = {QLatin1String(helpWindowID), QLatin1String(vaultMapWindowID)}, .action = closeActiveWindow},
    };
}

} // namespace

ApplicationCommandEnvironment ApplicationCommandEnvironment::standard()
{
    ApplicationCommandEnvironment environment;
    environment.openWindow = [](const QString &identifier) { WindowRegistry::shared().openWindow(identifier); };
    environment.openHelpPage = [](HelpTopic topic) { sarvinel::openHelpPage(topic); };
    environment.vaultMapSession = []() -> VaultMapSession & { return VaultMapSession::shared(); };
    // Asks first when something typed could not be saved.
    environment.quit = [] { UnsavedWorkGuard::shared().quit(); };
    return environment;
}

const QList<ApplicationCommand> &applicationCommands()
{
    static const QList<ApplicationCommand> commands = makeCommands();
    return commands;
}

const QList<ApplicationMenuDefinition> &applicationMenuDefinitions()
{
    static const QList<ApplicationMenuDefinition> menus{
        {file, ApplicationMenu::none, QT_TRANSLATE_NOOP("ApplicationMenus", "&File"), "menu.file"},
        {view, ApplicationMenu::none, QT_TRANSLATE_NOOP("ApplicationMenus", "&View"), "menu.view"},
        {rail, view, QT_TRANSLATE_NOOP("ApplicationMenus", "Context &Rail"), "menu.view.contextRail"},
        {card, ApplicationMenu::none, QT_TRANSLATE_NOOP("ApplicationMenus", "&Card"), "menu.card"},
        {helpMenu, ApplicationMenu::none, QT_TRANSLATE_NOOP("ApplicationMenus", "&Help"), "menu.help"},
    };
    return menus;
}

const ApplicationCommand *applicationCommand(QLatin1String id)
{
    for (const ApplicationCommand &command : applicationCommands()) {
        if (id == QLatin1String(command.id))
            return &command;
    }
    return nullptr;
}

QString applicationMenuText(const char *title)
{
    return QCoreApplication::translate("ApplicationMenus", title);
}

QString shownMenuText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&x" shows "x"; "&&" shows one '&'.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

} // namespace sarvinel
