/*
 * Builds the table of the application's commands and menus, and the lookups over it. A row joins
 * an id, an optional place in a menu, keys, a focus rule and an action, which works either on a
 * workbench handed to it or through the environment's callbacks. Both lists are made on first use
 * and then kept unchanged, so pointers to rows stay valid. Titles are only marked for translation
 * in the table; applicationMenuText translates them when it is called.
 */
#include "app/ApplicationCommands.h"

#include "app/UnsavedWorkGuard.h"
#include "app/WindowRegistry.h"
#include "card/CardBodyEditorCommandTarget.h"
#include "map/VaultMapSession.h"
#include "workbench/BibliographyExportCommands.h"
#include "workbench/ImageCommands.h"
#include "workbench/InboxDeletionCommands.h"
#include "workbench/NewCardCommands.h"
#include "workbench/PinCommands.h"
#include "workbench/SecondaryWindowCommands.h"
#include "workbench/VaultCommands.h"
#include "workbench/Workbench.h"

#include <QApplication>
#include <QCoreApplication>

namespace sarvinel {

namespace {

// The fallback of view.openVaultMap, run only when there is no workbench to open the map from. The
// focus is asked for first, so that the request has been made by the time the window comes up.
void openVaultMapOnItsOrigin(const ApplicationCommandEnvironment &environment)
{
    environment.vaultMapSession().requestFocus(VaultMapDisplayNodeID::origin());
    environment.openWindow(QString::fromLatin1(vaultMapWindowID));
}

// The window the key was pressed in; its close event decides what closing
// means there (the help and Writing Assembly windows only hide).
void closeActiveWindow(const ApplicationCommandEnvironment &)
{
    // Null when no window of this application is active; the key then does nothing.
    if (QWidget *window = QApplication::activeWindow())
        window->close();
}

// Passes the selection, as a term, to the handler registered with the editor target. Both are
// tested here again, so a call does nothing if the selection has gone since the menu item was
// enabled.
void useSelectionAsIndexTerm(const ApplicationCommandEnvironment &)
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    const std::optional<QString> term = editor.selectedTextAsIndexTerm();
    if (term && editor.addSelectionToIndexHandler())
        editor.addSelectionToIndexHandler()(*term);
}

// The isEnabled test of card.useSelectionAsIndexTerm. It asks for the same two things as the
// action, a handler and a term; change both together, or the item is offered when choosing it does
// nothing.
bool selectionMakesAnIndexTerm()
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    return editor.addSelectionToIndexHandler() && editor.selectedTextAsIndexTerm();
}

// Passes the editor's current text view to the handler. The row sets no isEnabled test, so this
// can be called with no editor in use; the check keeps a null view from the handler.
void strikeOutSelection(const ApplicationCommandEnvironment &)
{
    const CardBodyEditorCommandTarget &editor = CardBodyEditorCommandTarget::shared();
    if (editor.currentTextView() && editor.toggleStrikethroughHandler())
        editor.toggleStrikethroughHandler()(editor.currentTextView());
}

// Makes a single chord, which is all the key decoder reads of a sequence. On macOS Qt by default
// takes Qt::CTRL as the Command key and Qt::META, used by view.centerActiveCard, as the Control
// key.
QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

// Shift is part of the match: Ctrl+R renames a card, while Ctrl+Shift+R reloads the vault.
QKeySequence ctrlShift(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | key);
}

// A row whose key should also work with Shift held lists that form beside the plain one, as
// mainBox.open does for Return and Tab.
QKeySequence shift(Qt::Key key)
{
    return QKeySequence(Qt::SHIFT | key);
}

// Short names for values the rows repeat. The first five choose the menu; a row that sets none of
// them has no menu item.
constexpr auto file = ApplicationMenu::file;
constexpr auto view = ApplicationMenu::view;
constexpr auto rail = ApplicationMenu::contextRail;
constexpr auto card = ApplicationMenu::card;
constexpr auto helpMenu = ApplicationMenu::help;
// Puts a row's keys into the workbench's decoder and its menu item under the focus rule. Rows
// without it, such as file.openVault with Ctrl+O, are passed over by the decoder and run directly
// from the menu, so a focus rule set on them would have no effect.
constexpr auto workbenchKey = CommandKeyScope::workbench;
// For commands that should leave the user where they were, such as showing a rail tab or pinning a
// card. Commands meant to move the focus, such as view.focusSearch and card.rename, must leave it
// out, or their effect would be undone.
constexpr auto restored = FocusRule::restored;
// Set where the result is seen in the workbench, so that a menu choice made in another window
// brings it forward. card.togglePin and card.revealFile leave it out, and the workbench stays
// where it is.
constexpr auto shown = CommandSurface::workbench;
// Such a row names its windows by id. It may share a key with a workbench row, since the
// workbench's decoder skips it: plain Escape stands both in workbench.clearSearch and in
// window.closeWithEscape.
constexpr auto windowKey = CommandKeyScope::namedWindows;

// The rail's own fields (the Bib search) keep the keys that would open the
// Main Box's selection or move its list.
constexpr KeyScope outsideTheRail = KeyScope().with(FocusedControl::contextRail, KeyUse::control);

// C++ accepts designated initializers only in the order the members are declared, so a new field
// in a row must keep that order; a field left out keeps its default. Ids must be unique, because
// applicationCommand() returns the first match, and so must the keys among workbench rows, because
// the decoder stops at its first match too.
QList<ApplicationCommand> makeCommands()
{
    // How the fields combine, for plain Up: with the body editor or the rail focused,
    // mainBox.selectPrevious gives KeyUse::control and the control keeps the key. Elsewhere the
    // command is performed, but FocusRule::onlyInResultList declines it unless the focus mode is
    // resultList, where the selection moves up. Ctrl+Return in the body gives
    // KeyUse::controlFirst, so the editor is asked before card.underThis. view.moveUp and
    // view.moveDown set a move instead of an action, and perform() returns before it would look
    // for one.
    return {
        // File: the vault.
        {.id = "file.createVault", .menu = file, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Create Vault..."),
            .surface = shown, .onWorkbench = [](Workbench &w) { w.vaultCommands().createVault(); }},
        {.id = "file.createTutorialVault", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Create &Tutorial Demo Vault..."),
            .surface = shown, .onWorkbench = [](Workbench &w) { w.vaultCommands().createTutorialVault(); }},
        {.id = "file.openVault", .menu = file, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Open Vault..."),
            .key = ctrl(Qt::Key_O), .surface = shown,
            .onWorkbench = [](Workbench &w) { w.vaultCommands().openVault(); }},
        {.id = "file.reloadVault", .menu = file, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Reload Vault"),
            .key = ctrlShift(Qt::Key_R), .keyScope = workbenchKey,
            .onWorkbench = [](Workbench &w) { w.vaultCommands().reloadVault(); }},
        {.id = "file.checkVaultHealth", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Check Vault &Health..."),
            .surface = shown, .onWorkbench = [](Workbench &w) { w.vaultCommands().checkVaultHealth(); }},
        {.id = "file.chooseBibliography", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Choose &Bibliography..."),
            .surface = shown, .onWorkbench = [](Workbench &w) { w.bibliographyExportCommands().chooseBibliography(); }},
        {.id = "file.exportPhysical", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Export Physical Duduradiduza..."),
            .surface = shown,
            .onWorkbench = [](Workbench &w) { w.bibliographyExportCommands().exportPhysicalDuduradiduza(); }},
        {.id = "file.revealVault", .menu = file,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Re&veal Vault in File Manager"),
            .onWorkbench = [](Workbench &w) { w.vaultCommands().revealVaultInFinder(); }, .separatorBefore = true},
        {.id = "file.quit", .menu = file, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Quit"),
            .key = ctrl(Qt::Key_Q), .elsewhere = [](const ApplicationCommandEnvironment &e) { e.quit(); },
            .separatorBefore = true, .menuRole = QAction::QuitRole},

        // View.
        {.id = "view.focusSearch", .menu = view, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Focus Search"),
            .key = ctrl(Qt::Key_L), .keyScope = workbenchKey, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.focusSearchField(); }},
        {.id = "view.centerActiveCard", .menu = view,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Center &Active Card"),
            .key = QKeySequence(Qt::META | Qt::Key_L), .keyScope = workbenchKey, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.focusMovement().centerActiveCard(); }},
        {.id = "view.openWritingAssembly", .menu = view,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Open &Writing Assembly"), .key = ctrl(Qt::Key_6),
            .elsewhere = [](const ApplicationCommandEnvironment &e)
            { e.openWindow(QString::fromLatin1(writingAssemblyWindowID)); },
            .separatorBefore = true},
        // Without a workbench the item still opens the map, on its origin.
        {.id = "view.openVaultMap", .menu = view, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Open Vault &Map"),
            .key = ctrl(Qt::Key_7), .keyScope = workbenchKey, .focus = restored,
            .onWorkbench = [](Workbench &w) { w.secondaryWindows().openVaultMap(); },
            .elsewhere = openVaultMapOnItsOrigin},
        {.id = "view.toggleContextRail", .menu = view,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Show/Hide Context Rail"), .key = ctrl(Qt::Key_8),
            .keyScope = workbenchKey, .focus = restored, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.toggleContextRail(); }},
        // The rail's tabs in strip order.
        {.id = "view.railTab.vault", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Vault"),
            .key = ctrl(Qt::Key_1), .keyScope = workbenchKey, .focus = restored, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.focusMovement().selectContextRailTab(ContextRailTab::vault); }},
        {.id = "view.railTab.index", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Index"),
            .key = ctrl(Qt::Key_2), .keyScope = workbenchKey, .focus = restored, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.focusMovement().selectContextRailTab(ContextRailTab::index); }},
        {.id = "view.railTab.nearby", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Nearby"),
            .key = ctrl(Qt::Key_3), .keyScope = workbenchKey, .focus = restored, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.focusMovement().selectContextRailTab(ContextRailTab::nearby); }},
        {.id = "view.railTab.pin", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Pin"),
            .key = ctrl(Qt::Key_4), .keyScope = workbenchKey, .focus = restored, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.focusMovement().selectContextRailTab(ContextRailTab::pin); }},
        {.id = "view.railTab.bib", .menu = rail, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Bib"),
            .key = ctrl(Qt::Key_5), .keyScope = workbenchKey, .focus = restored, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.focusMovement().selectContextRailTab(ContextRailTab::bib); }},

        // Card.
        {.id = "card.rename", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Rename Card"),
            .key = ctrl(Qt::Key_R), .keyScope = workbenchKey, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.focusMovement().focusTitle(); }},
        // In the body, Ctrl+Return first opens the reference at the caret.
        {.id = "card.underThis", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Under This"),
            .key = ctrl(Qt::Key_Return), .keyScope = workbenchKey,
            .focusedControls = KeyScope().with(FocusedControl::bodyEditor, KeyUse::controlFirst), .surface = shown,
            .onWorkbench = [](Workbench &w) { w.newCards().createContinueCommand(); }},
        {.id = "card.besideThis", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Beside This"),
            .key = ctrlShift(Qt::Key_Return), .keyScope = workbenchKey, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.newCards().createSiblingCommand(); }},
        {.id = "card.inboxFromClipboard", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Create Inbox Card from &Clipboard"),
            .key = ctrlShift(Qt::Key_V), .keyScope = workbenchKey, .surface = shown,
            .onWorkbench = [](Workbench &w) { w.newCards().createInboxFromClipboard(); }},
        {.id = "card.togglePin", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Pin / Unpin Card"),
            .key = ctrlShift(Qt::Key_P), .keyScope = workbenchKey, .focus = restored,
            .onWorkbench = [](Workbench &w) { w.pinCommands().togglePinForSelection(); }, .separatorBefore = true},
        {.id = "card.insertImage", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Insert &Image..."),
            .key = ctrlShift(Qt::Key_I), .surface = shown,
            .onWorkbench = [](Workbench &w) { w.imageCommands().insertImage(); }},
        {.id = "card.useSelectionAsIndexTerm", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Use Selection as Index &Term"),
            .surface = shown, .elsewhere = useSelectionAsIndexTerm, .isEnabled = selectionMakesAnIndexTerm},
        {.id = "card.strikeOut", .menu = card, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Strike Out Selection"),
            .key = ctrlShift(Qt::Key_X), .surface = shown, .elsewhere = strikeOutSelection},
        {.id = "card.addToWritingAssembly", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Add Selected Card to Writing Assembly"),
            .key = ctrlShift(Qt::Key_A), .keyScope = workbenchKey, .focus = restored,
            .onWorkbench = [](Workbench &w) { w.secondaryWindows().addSelectedCardToWritingAssembly(); }},
        {.id = "card.revealFile", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Re&veal Card File in File Manager"),
            .onWorkbench = [](Workbench &w) { w.newCards().revealCurrentCardInFinder(); }, .separatorBefore = true},
        {.id = "card.deleteInboxNote", .menu = card,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Delete Inbox Note"),
            .surface = shown, .onWorkbench = [](Workbench &w) { w.inboxDeletion().deleteSelectedInboxNote(); }},

        // Help.
        {.id = "help.book", .menu = helpMenu, .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Sarvinel &Help"),
            .key = QKeySequence::HelpContents,
            .elsewhere = [](const ApplicationCommandEnvironment &e) { e.openHelpPage(HelpTopic::helpBook); }},
        {.id = "help.menuReference", .menu = helpMenu,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Menu Reference"),
            .elsewhere = [](const ApplicationCommandEnvironment &e) { e.openHelpPage(HelpTopic::menuReference); }},
        {.id = "help.keyboardShortcuts", .menu = helpMenu,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "&Keyboard Shortcuts"),
            .elsewhere = [](const ApplicationCommandEnvironment &e) { e.openHelpPage(HelpTopic::keyboardShortcuts); }},
        {.id = "help.markdownSyntax", .menu = helpMenu,
            .title = QT_TRANSLATE_NOOP("ApplicationMenus", "Markdown and Zettel &Syntax"),
            .elsewhere = [](const ApplicationCommandEnvironment &e)
            { e.openHelpPage(HelpTopic::markdownAndZettelSyntax); }},

        // Keys of the workbench window without a menu item. The keys of the
        // Main Box act whichever control has the focus, except where a row's
        // scope says the control keeps them; a card's title and body keep
        // the plain ones by the focus rule.
        {.id = "workbench.clearSearch", .key = QKeySequence(Qt::Key_Escape), .keyScope = workbenchKey,
            .focus = FocusRule::yieldsToText, .onWorkbench = [](Workbench &w) { w.focusMovement().clearSearch(); }},
        // The filter field and the result list also clear on Shift+Escape.
        {.id = "mainBox.clearSearch", .key = shift(Qt::Key_Escape), .keyScope = workbenchKey,
            .focusedControls = KeyScope::only({FocusedControl::searchField, FocusedControl::resultList}),
            .focus = FocusRule::yieldsToText, .onWorkbench = [](Workbench &w) { w.focusMovement().clearSearch(); }},
        // Return and Tab open: a new inbox card for a filter that finds
        // nothing, the top result from the field, the body from the list.
        {.id = "mainBox.open", .key = QKeySequence(Qt::Key_Return),
            .moreKeys = {shift(Qt::Key_Return), QKeySequence(Qt::Key_Tab), shift(Qt::Key_Tab)},
            .keyScope = workbenchKey, .focusedControls = outsideTheRail, .focus = FocusRule::yieldsToText,
            .onWorkbench = [](Workbench &w) { w.focusMovement().submitMainBoxFilter(); }},
        {.id = "mainBox.selectPrevious", .key = QKeySequence(Qt::Key_Up), .moreKeys = {shift(Qt::Key_Up)},
            .keyScope = workbenchKey,
            .focusedControls = outsideTheRail.with(FocusedControl::bodyEditor, KeyUse::control),
            .focus = FocusRule::onlyInResultList,
            .onWorkbench = [](Workbench &w) { w.focusMovement().moveResultSelection(MoveDirection::up); }},
        {.id = "mainBox.selectNext", .key = QKeySequence(Qt::Key_Down), .moreKeys = {shift(Qt::Key_Down)},
            .keyScope = workbenchKey,
            .focusedControls = outsideTheRail.with(FocusedControl::bodyEditor, KeyUse::control),
            .focus = FocusRule::onlyInResultList,
            .onWorkbench = [](Workbench &w) { w.focusMovement().moveResultSelection(MoveDirection::down); }},
        // A line, a row or the Main Box's selection up or down in whatever
        // control has the focus; declined by a control without such moves.
        {.id = "view.moveUp", .key = ctrl(Qt::Key_K), .keyScope = workbenchKey, .move = VerticalMove::up},
        {.id = "view.moveDown", .key = ctrl(Qt::Key_J), .keyScope = workbenchKey, .move = VerticalMove::down},

        // Keys of the other windows without a menu item: they close the
        // window they are pressed in. The workbench takes neither (Escape
        // clears its search there); the Writing Assembly keeps Escape for
        // its own controls.
        {.id = "window.close", .key = ctrl(Qt::Key_W), .keyScope = windowKey,
            .windows = {QLatin1String(helpWindowID), QLatin1String(vaultMapWindowID),
                QLatin1String(writingAssemblyWindowID)},
            .elsewhere = closeActiveWindow},
        {.id = "window.closeWithEscape", .key = QKeySequence(Qt::Key_Escape), .keyScope = windowKey,
            .windows = {QLatin1String(helpWindowID), QLatin1String(vaultMapWindowID)}, .elsewhere = closeActiveWindow},
    };
}

} // namespace

// Fills the environment with callbacks that look up the shared registry, session or guard when
// they are called, not here. Making it touches none of them, and one environment can be kept for
// the whole run, as the key route does.
ApplicationCommandEnvironment ApplicationCommandEnvironment::standard()
{
    ApplicationCommandEnvironment environment;
    environment.openWindow = [](const QString &identifier) { WindowRegistry::shared().openWindow(identifier); };
    // The qualified name is needed: inside this member function a plain openHelpPage would find
    // the callback member of that name, not the free function.
    environment.openHelpPage = [](HelpTopic topic) { sarvinel::openHelpPage(topic); };
    // The return type is spelled out because a lambda without one would deduce a plain
    // VaultMapSession, a copy instead of the shared session.
    environment.vaultMapSession = []() -> VaultMapSession & { return VaultMapSession::shared(); };
    // Asks first when something typed could not be saved.
    environment.quit = [] { UnsavedWorkGuard::shared().quit(); };
    return environment;
}

// The decoder's key list and applicationCommand() hold or hand out pointers to these rows, so
// adding or removing rows after the first call would leave them dangling.
const QList<ApplicationCommand> &applicationCommands()
{
    // The first call belongs after the application object exists: help.book takes its key from
    // QKeySequence::HelpContents, which Qt looks up in the platform's theme.
    static const QList<ApplicationCommand> commands = makeCommands();
    return commands;
}

// The second field is the menu that a menu sits in, with none for the top level. Context Rail is
// the only nested one, and its parent View stands before it, so code that takes the list in order
// meets the parent first.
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

// Compares the whole id, case included: "card.rename" is found, while "rename" gives null. Rows
// without a menu are found too. The result points into the static table, so the caller checks it
// for null and must not delete it.
const ApplicationCommand *applicationCommand(QLatin1String id)
{
    for (const ApplicationCommand &command : applicationCommands()) {
        if (id == QLatin1String(command.id))
            return &command;
    }
    return nullptr;
}

// The context must be the one the titles are marked with in the table, or Qt finds no translation
// and returns the source text. Each call asks the translators installed at that moment, so text
// made before a language change has to be made again. The mnemonic's & is still in the result;
// shownMenuText() takes it out.
QString applicationMenuText(const char *title)
{
    return QCoreApplication::translate("ApplicationMenus", title);
}

// Walks the text once, dropping an & that has a character after it and keeping that character, so
// "Re&veal" becomes "Reveal". An & at the very end has nothing to mark and is kept.
QString shownMenuText(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&x" shows "x"; "&&" shows one '&'.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        // Appended without being tested again, which is what makes a doubled & work: in "A && B"
        // the & at index 2 moves i to 3, the second & is appended, and the loop goes on at 4,
        // giving "A & B".
        shown.append(text.at(i));
    }
    return shown;
}

} // namespace sarvinel
