#include "app/HelpViewer.h"
#include "app/ApplicationMenus.h"
#include "app/WindowRegistry.h"
#include "card/CardBodyEditorCommandTarget.h"
#include "map/VaultMapSession.h"
#include "ui/WindowOwnKeys.h"
#include "support/FakeDesktop.h"
#include "support/KeyArrivals.h"
#include "workbench/NewCardCommands.h"
#include "workbench/Workbench.h"
#include "workbench/WorkbenchCommandTarget.h"

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sarvinel;

namespace {

// A workbench without a vault, with fake panels and a recording opener,
// registered with the command target. What its commands did shows in what
// can be seen of it: the panels asked for, the error reported, the focus
// place, the rail, the requests to focus the title or centre the card.
struct ObservedWorkbench {
    std::shared_ptr<testing::FakePanels> panels = std::make_shared<testing::FakePanels>();
    std::shared_ptr<testing::RecordingOpener> opener = std::make_shared<testing::RecordingOpener>();
    std::unique_ptr<Workbench> workbench = std::make_unique<Workbench>(std::nullopt);
    int referencesAsked = 0;
    QStringList before;

    ObservedWorkbench()
    {
        workbench->setDesktop(panels, opener);
        // "Under This" asks first for a reference to open; answering yes
        // shows that it ran.
        workbench->newCards().setOpenReferenceAtPointerOrCaret([this] {
            ++referencesAsked;
            return true;
        });
        // Title mode: a command that hands the focus back asks for the
        // title again.
        workbench->state().setMainBoxFocusMode(MainBoxFocusMode::title);
        WorkbenchCommandTarget::shared().setWorkbench(workbench.get());
        before = observed();
    }

    QStringList observed() const
    {
        const WorkbenchState &state = workbench->state();
        QStringList panelNames;
        for (const PanelTexts &texts : panels->shown)
            panelNames.append(texts.identifier);
        const auto &error = state.cardError();
        return {QStringLiteral("panels ") + panelNames.join(u','),
            QStringLiteral("error ") + (error ? error->message : QString()),
            QStringLiteral("mode ") + QString::number(int(state.mainBoxFocusMode())),
            QStringLiteral("tab ") + QString::number(int(state.selectedContextRailTab())),
            QStringLiteral("rail ") + QString::number(int(state.isContextVisible())),
            QStringLiteral("title request ") + QString::number(state.titleFocusToken()),
            QStringLiteral("recentre ") + QString::number(state.mainBoxRecenterRequest()),
            QStringLiteral("health sheet ") + QString::number(int(state.isVaultHealthCheckPresented())),
            QStringLiteral("reference asked ") + QString::number(referencesAsked)};
    }

    // The observations that changed since the last call, or since the
    // workbench was made.
    QStringList takeChanges()
    {
        QStringList changed;
        const QStringList now = observed();
        for (qsizetype i = 0; i < now.size(); ++i) {
            if (now[i] != before[i])
                changed.append(now[i]);
        }
        before = now;
        return changed;
    }
};

// What a command does to a workbench without a vault.
// Open Vault Map hands the focus back: the title is asked for again.
QStringList mapChanges()
{
    return {QStringLiteral("title request 1")};
}

QStringList reloadChanges()
{
    return {QStringLiteral("error Open a vault before reloading it.")};
}

QStringList underThisChanges()
{
    return {QStringLiteral("reference asked 1")};
}

// The menus with an environment that records what leaves the workbench.
struct MenusUnderTest {
    QStringList outside;
    VaultMapSession mapSession{[](const QString &) { return VaultMapVaultLoad{}; }};
    std::unique_ptr<ApplicationMenus> menus;
    QMenuBar menuBar;

    MenusUnderTest()
    {
        ApplicationMenus::Environment environment;
        environment.openWindow = [this](const QString &identifier) { outside.append(QStringLiteral("window:") + identifier); };
        environment.openHelpPage = [this](HelpTopic topic) {
            outside.append(QStringLiteral("help:") + QString::number(static_cast<int>(topic)));
        };
        environment.vaultMapSession = [this]() -> VaultMapSession & { return mapSession; };
        environment.quit = [this] { outside.append(QStringLiteral("quit")); };
        menus = std::make_unique<ApplicationMenus>(environment);
        menus->installMenus(&menuBar);
    }

    QAction *item(const QString &title) const { return menus->actionWithTitle(title); }
};

// One line per item: its title, its shortcut in brackets, "(disabled)";
// "---" for a separator; a submenu's items indented below its title.
void dumpMenu(const QMenu *menu, const QString &indent, QStringList &lines)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(indent + QStringLiteral("---"));
            continue;
        }
        QString line = indent + shownMenuText(action->text());
        if (!action->shortcut().isEmpty())
            line += QStringLiteral(" [") + action->shortcut().toString(QKeySequence::PortableText) + QLatin1Char(']');
        if (!action->isEnabled())
            line += QStringLiteral(" (disabled)");
        lines.append(line);
        if (action->menu())
            dumpMenu(action->menu(), indent + QStringLiteral("  "), lines);
    }
}

QString dumpMenuBar(const QMenuBar &menuBar)
{
    QStringList lines;
    for (QAction *top : menuBar.actions()) {
        lines.append(shownMenuText(top->text()));
        dumpMenu(top->menu(), QStringLiteral("  "), lines);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class MenuBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The workbench keeps the rail's state in the settings.
    void init() { QSettings().clear(); }
    void cleanup() { CardBodyEditorCommandTarget::shared().unregisterTextView(CardBodyEditorCommandTarget::shared().currentTextView()); }

    void menusHoldEveryItemInOrder();
    void itemsReachTheRegisteredWorkbench_data();
    void itemsReachTheRegisteredWorkbench();
    void withoutAWorkbenchOnlyTheMapOpens();
    void indexTermItemFollowsTheEditorSelection();
    void strikeOutReachesTheRegisteredEditor();
    void mnemonicsOpenEveryMenuWithoutAClash();
    void menusAndShortcutsWorkInAnotherWindowWithoutTakingItsKeys();
    void shortcutsWorkInTheHelpWindow();
    void closeKeysCloseTheWindowsThatTakeThem_data();
    void closeKeysCloseTheWindowsThatTakeThem();
    void workbenchItemsChosenElsewhereBringTheWorkbenchForward();
};

void MenuBarTest::menusHoldEveryItemInOrder()
{
    MenusUnderTest menus;
    // Titles are written with three full stops, never an ellipsis
    // character; only the Index term item is ever disabled (no editor here).
    const QString expected = QStringLiteral(R"(File
  Create Vault...
  Create Tutorial Demo Vault...
  Open Vault... [Ctrl+O]
  Reload Vault [Ctrl+Shift+R]
  Check Vault Health...
  Choose Bibliography...
  Export Physical Duduradiduza...
  ---
  Reveal Vault in File Manager
  ---
  Quit [Ctrl+Q]
View
  Focus Search [Ctrl+L]
  Center Active Card [Meta+L]
  ---
  Open Writing Assembly [Ctrl+6]
  Open Vault Map [Ctrl+7]
  Show/Hide Context Rail [Ctrl+8]
  Context Rail
    Vault [Ctrl+1]
    Index [Ctrl+2]
    Nearby [Ctrl+3]
    Pin [Ctrl+4]
    Bib [Ctrl+5]
Card
  Rename Card [Ctrl+R]
  Under This [Ctrl+Return]
  Beside This [Ctrl+Shift+Return]
  Create Inbox Card from Clipboard [Ctrl+Shift+V]
  ---
  Pin / Unpin Card [Ctrl+Shift+P]
  Insert Image... [Ctrl+Shift+I]
  Use Selection as Index Term (disabled)
  Strike Out Selection [Ctrl+Shift+X]
  Add Selected Card to Writing Assembly [Ctrl+Shift+A]
  ---
  Reveal Card File in File Manager
  Delete Inbox Note
Help
  Sarvinel Help [F1]
  Menu Reference
  Keyboard Shortcuts
  Markdown and Zettel Syntax)");
    QCOMPARE(dumpMenuBar(menus.menuBar), expected);

    // A second workbench window gets the same actions, not copies.
    QMenuBar second;
    menus.menus->installMenus(&second);
    QCOMPARE(second.actions().at(2)->menu()->actions().constFirst(), menus.item(QStringLiteral("Rename Card")));
}

void MenuBarTest::itemsReachTheRegisteredWorkbench_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("workbenchChanges");
    QTest::addColumn<QStringList>("outsideCalls");

    const QStringList none;
    const auto error = [](const char *message) { return QStringList{QStringLiteral("error ") + QLatin1String(message)}; };
    // Without a vault most commands ask for a panel or say what is missing.
    QTest::newRow("create vault") << "Create Vault..." << QStringList{"panels panel.createVault"} << none;
    QTest::newRow("tutorial") << "Create Tutorial Demo Vault..." << QStringList{"panels panel.createTutorialVault"}
                              << none;
    QTest::newRow("open vault") << "Open Vault..." << QStringList{"panels panel.openVault"} << none;
    QTest::newRow("health") << "Check Vault Health..." << QStringList{"health sheet 1"} << none;
    QTest::newRow("bibliography") << "Choose Bibliography..."
                                  << error("Open a vault before choosing a bibliography.") << none;
    QTest::newRow("physical export") << "Export Physical Duduradiduza..."
                                     << error("Open a vault before exporting a physical Duduradiduza package.") << none;
    QTest::newRow("reveal vault") << "Reveal Vault in File Manager"
                                  << error("Open a vault before revealing it in File Manager.") << none;
    QTest::newRow("insert image") << "Insert Image..."
                                  << error("Select a card, inbox note, or literature note before inserting an image.")
                                  << none;
    QTest::newRow("reveal card") << "Reveal Card File in File Manager"
                                 << error("Select a card or literature note before revealing it in File Manager.")
                                 << none;
    QTest::newRow("delete inbox") << "Delete Inbox Note" << error("Select an inbox note before deleting it.") << none;
    QTest::newRow("clipboard") << "Create Inbox Card from Clipboard"
                               << error("Open a vault before creating an inbox card from the clipboard.") << none;
    // Commands with a workbench key run as their key would: the tab, pin,
    // Writing Assembly, map and rail commands hand the focus back, which
    // asks for the title again (the focus was there).
    QTest::newRow("reload") << "Reload Vault" << error("Open a vault before reloading it.") << none;
    QTest::newRow("focus search") << "Focus Search" << QStringList{"mode 0"} << none;
    QTest::newRow("center") << "Center Active Card" << QStringList{"mode 0", "recentre 1"} << none;
    QTest::newRow("rename") << "Rename Card" << QStringList{"title request 1"} << none;
    QTest::newRow("under") << "Under This" << QStringList{"reference asked 1"} << none;
    QTest::newRow("index tab") << "Index" << QStringList{"tab 1", "title request 1"} << none;
    QTest::newRow("bib tab") << "Bib" << QStringList{"tab 4", "title request 1"} << none;
    QTest::newRow("pin") << "Pin / Unpin Card" << QStringList{"title request 1"} << none;
    QTest::newRow("assembly") << "Add Selected Card to Writing Assembly"
                              << (error("Open a vault before adding a card to Writing Assembly.")
                                     << QStringLiteral("title request 1"))
                              << none;
    QTest::newRow("rail") << "Show/Hide Context Rail" << QStringList{"rail 0", "title request 1"} << none;
    QTest::newRow("map") << "Open Vault Map" << QStringList{"title request 1"} << none;
    // Windows and help pages are no workbench members.
    QTest::newRow("writing assembly window") << "Open Writing Assembly" << none
                                             << QStringList{"window:writing-assembly"};
    QTest::newRow("help") << "Sarvinel Help" << none << QStringList{"help:0"};
    QTest::newRow("menu reference") << "Menu Reference" << none << QStringList{"help:1"};
    QTest::newRow("shortcuts page") << "Keyboard Shortcuts" << none << QStringList{"help:2"};
    QTest::newRow("syntax page") << "Markdown and Zettel Syntax" << none << QStringList{"help:3"};
    QTest::newRow("quit") << "Quit" << none << QStringList{"quit"};
}

void MenuBarTest::itemsReachTheRegisteredWorkbench()
{
    QFETCH(QString, title);
    QFETCH(QStringList, workbenchChanges);
    QFETCH(QStringList, outsideCalls);

    MenusUnderTest menus;
    ObservedWorkbench workbench;
    QAction *item = menus.item(title);
    QVERIFY2(item, qPrintable(title));
    item->trigger();
    // The focus goes back on a later turn of the event loop at the latest.
    QCoreApplication::processEvents();
    QCOMPARE(workbench.takeChanges(), workbenchChanges);
    QCOMPARE(menus.outside, outsideCalls);
    QCOMPARE(menus.mapSession.nextFocusRequestSequence(), 0);
}

void MenuBarTest::withoutAWorkbenchOnlyTheMapOpens()
{
    MenusUnderTest menus;
    ObservedWorkbench workbench;
    // The workbench goes away: nothing may reach it any more.
    workbench.workbench.reset();
    QCOMPARE(WorkbenchCommandTarget::shared().workbench(), nullptr);
    for (QAction *item : menus.menus->actions()) {
        const QString title = shownMenuText(item->text());
        if (title != QLatin1String("Open Vault Map") && title != QLatin1String("Quit"))
            item->trigger();
    }

    menus.outside.clear();
    menus.item(QStringLiteral("Open Vault Map"))->trigger();
    QCOMPARE(menus.outside, QStringList{QStringLiteral("window:vault-map")});
    QCOMPARE(menus.mapSession.nextFocusRequestSequence(), 1);
    QVERIFY(menus.mapSession.focusRequest());
    QVERIFY(menus.mapSession.focusRequest()->nodeID.isOrigin());
    QVERIFY(!menus.mapSession.focusRequest()->linkOverlay);
}

void MenuBarTest::indexTermItemFollowsTheEditorSelection()
{
    MenusUnderTest menus;
    QAction *item = menus.item(QStringLiteral("Use Selection as Index Term"));
    CardMarkdownTextEdit editor;
    editor.setPlainText(QStringLiteral("A line about  \n  Folgezettel   addresses and more"));
    QStringList terms;
    CardBodyEditorCommandTarget &target = CardBodyEditorCommandTarget::shared();
    target.registerTextView(&editor, {}, [&terms](const QString &term) { terms.append(term); }, {});

    const auto select = [&](int from, int to) {
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        target.scheduleSelectionRevisionUpdate();
        QSignalSpy revised(&target, &CardBodyEditorCommandTarget::selectionRevisionChanged);
        QVERIFY(revised.wait());
    };

    select(2, 2); // nothing selected
    QVERIFY(!item->isEnabled());
    select(12, 17); // blanks and a line break only
    QVERIFY(!item->isEnabled());
    select(12, 40); // runs of white space fold to one blank
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(terms, QStringList{QStringLiteral("Folgezettel addresses")});

    // A selected term without a handler to take it: disabled.
    target.registerTextView(&editor, {}, {}, {});
    target.scheduleSelectionRevisionUpdate();
    QTRY_VERIFY(!item->isEnabled());
    target.unregisterTextView(&editor);
    QTRY_VERIFY(!item->isEnabled());
}

void MenuBarTest::strikeOutReachesTheRegisteredEditor()
{
    MenusUnderTest menus;
    QAction *item = menus.item(QStringLiteral("Strike Out Selection"));
    // No editor registered: enabled, and nothing happens.
    QVERIFY(item->isEnabled());
    item->trigger();

    CardMarkdownTextEdit editor;
    QList<CardMarkdownTextEdit *> struck;
    CardBodyEditorCommandTarget::shared().registerTextView(&editor, {}, {}, [&struck](CardMarkdownTextEdit *view) {
        struck.append(view);
        return true;
    });
    item->trigger();
    QCOMPARE(struck, QList<CardMarkdownTextEdit *>{&editor});
}

// Alt and a menu's letter open it, and within one menu (the menu bar
// included) no two entries share a letter, or Alt+letter would only cycle
// between them.
void MenuBarTest::mnemonicsOpenEveryMenuWithoutAClash()
{
    MenusUnderTest menus;
    QStringList clashes;
    const auto check = [&clashes](const QString &where, const QList<QAction *> &entries) {
        QHash<QKeySequence, QString> taken;
        for (const QAction *entry : entries) {
            if (entry->isSeparator())
                continue;
            const QKeySequence mnemonic = QKeySequence::mnemonic(entry->text());
            if (mnemonic.isEmpty())
                clashes.append(where + QStringLiteral(": no mnemonic on ") + entry->text());
            else if (taken.contains(mnemonic))
                clashes.append(where + QStringLiteral(": ") + entry->text() + QStringLiteral(" and ")
                    + taken.value(mnemonic));
            taken.insert(mnemonic, entry->text());
        }
    };
    check(QStringLiteral("menu bar"), menus.menuBar.actions());
    for (const QMenu *menu : menus.menuBar.findChildren<QMenu *>())
        check(menu->objectName(), menu->actions());
    QCOMPARE(clashes, QStringList());
    QCOMPARE(menus.menuBar.findChildren<QMenu *>().size(), 5);

    QMainWindow window;
    menus.menus->installMenus(window.menuBar());
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *fileMenu = window.menuBar()->findChild<QMenu *>(QStringLiteral("menu.file"));
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(fileMenu->isVisible());
    fileMenu->close();
}

// The Writing Assembly and the Vault Map carry the application's menus. A
// key the window uses itself stays its own (the map's Ctrl+Return opens
// its focused card), also when the window's action is made after the
// menus, as the map's is once a vault is shown: its menu item goes without
// the shortcut there and still reaches the workbench.
void MenuBarTest::menusAndShortcutsWorkInAnotherWindowWithoutTakingItsKeys()
{
    MenusUnderTest menus;
    ObservedWorkbench workbench;
    QWidget other;
    other.setObjectName(QStringLiteral("vault-map"));
    auto *layout = new QVBoxLayout(&other);
    auto *content = new QWidget(&other);
    layout->addWidget(content);
    setWindowOwnKeys(&other, {QKeySequence(Qt::CTRL | Qt::Key_Return)});
    menus.menus->prepareWindow(&other);
    int ownReturns = 0;
    auto *own = new QAction(content);
    own->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(own, &QAction::triggered, &other, [&ownReturns] { ++ownReturns; });
    content->addAction(own);
    other.resize(600, 400);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));

    auto *menuBar = other.findChild<QMenuBar *>();
    QVERIFY(menuBar);
    QCOMPARE(dumpMenuBar(*menuBar).split(u'\n').size(), dumpMenuBar(menus.menuBar).split(u'\n').size());
    QVERIFY(menuBar->geometry().bottom() < content->geometry().top());

    QTest::keyClick(&other, Qt::Key_7, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(workbench.takeChanges(), mapChanges());
    QTest::keyClick(&other, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(workbench.takeChanges(), reloadChanges());
    QTest::keyClick(content, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(workbench.takeChanges(), QStringList());
    QCOMPARE(ownReturns, 1);

    QAction *underThis = nullptr;
    for (QAction *item : menuBar->findChild<QMenu *>(QStringLiteral("menu.card"))->actions()) {
        if (shownMenuText(item->text()) == QLatin1String("Under This"))
            underThis = item;
    }
    QVERIFY(underThis && underThis->shortcut().isEmpty());
    underThis->trigger();
    QCOMPARE(workbench.takeChanges(), underThisChanges());
}

void MenuBarTest::shortcutsWorkInTheHelpWindow()
{
    MenusUnderTest menus;
    ObservedWorkbench workbench;
    WindowRegistry::shared().setWindowPreparer([&menus](QWidget *window) { menus.menus->prepareWindow(window); });
    HelpViewer *help = HelpViewer::open();
    WindowRegistry::shared().setWindowPreparer({});
    QApplication::setActiveWindow(help);
    QVERIFY(QTest::qWaitForWindowActive(help));
    QCOMPARE(help->menuBar()->actions().size(), 4);

    // The rail goes; the focus stays in the help window's browser.
    QTest::keyClick(help->browser(), Qt::Key_8, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(workbench.takeChanges(), QStringList{QStringLiteral("rail 0")});
    QTest::keyClick(help->browser(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(workbench.takeChanges(), reloadChanges());

    // Escape closes it, and it comes back as it was.
    QTest::keyClick(help->browser(), Qt::Key_Escape);
    QTRY_VERIFY(!help->isVisible());
    QCOMPARE(HelpViewer::open(), help);
    delete help;
}

void MenuBarTest::closeKeysCloseTheWindowsThatTakeThem_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("closes");

    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    const QKeySequence escape(Qt::Key_Escape);
    QTest::newRow("help, Ctrl+W") << "help.viewer" << ctrlW << true;
    QTest::newRow("map, Ctrl+W") << "vault-map" << ctrlW << true;
    QTest::newRow("map, Escape") << "vault-map" << escape << true;
    QTest::newRow("assembly, Ctrl+W") << "writing-assembly" << ctrlW << true;
    // Escape belongs to the Writing Assembly's own controls.
    QTest::newRow("assembly, Escape") << "writing-assembly" << escape << false;
    // Any other window (the workbench: Escape clears its search) keeps both.
    QTest::newRow("other, Ctrl+W") << "workbench" << ctrlW << false;
    QTest::newRow("other, Escape") << "workbench" << escape << false;
}

void MenuBarTest::closeKeysCloseTheWindowsThatTakeThem()
{
    QFETCH(QString, window);
    QFETCH(QKeySequence, key);
    QFETCH(bool, closes);

    MenusUnderTest menus;
    QMainWindow shown;
    shown.setObjectName(window);
    auto *content = new QLineEdit(&shown);
    shown.setCentralWidget(content);
    menus.menus->prepareWindow(&shown);
    shown.show();
    QApplication::setActiveWindow(&shown);
    QVERIFY(QTest::qWaitForWindowActive(&shown));
    content->setFocus();

    testing::KeyArrivals arrivals(content);
    QTest::keySequence(content, key);
    QCoreApplication::processEvents();
    QCOMPARE(shown.isVisible(), !closes);
    // A window left open shows the key reached its field, which let it go
    // by; a closing key is used up before the field sees it.
    const QStringList reachedTheField{key.toString(QKeySequence::PortableText) + QStringLiteral(" passed on")};
    QCOMPARE(arrivals.take(), closes ? QStringList() : reachedTheField);
}

// Chosen in another window, an item that shows its work in the workbench
// (a dialog, a pane, the focus) brings the workbench forward; one whose
// work shows where it was chosen (pins on the map, a card added to the
// Writing Assembly) leaves that window in front.
void MenuBarTest::workbenchItemsChosenElsewhereBringTheWorkbenchForward()
{
    MenusUnderTest menus;
    ObservedWorkbench workbench;
    QMainWindow bench;
    bench.setObjectName(QStringLiteral("workbench"));
    menus.menus->installMenus(bench.menuBar());
    WorkbenchCommandTarget::shared().setWindow(&bench);
    QMainWindow other;
    other.setObjectName(QStringLiteral("vault-map"));
    menus.menus->prepareWindow(&other);
    bench.show();
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));

    menus.item(QStringLiteral("Pin / Unpin Card"))->trigger();
    menus.item(QStringLiteral("Add Selected Card to Writing Assembly"))->trigger();
    QCoreApplication::processEvents();
    QVERIFY(other.isActiveWindow());

    const int titleRequests = workbench.workbench->state().titleFocusToken();
    menus.item(QStringLiteral("Rename Card"))->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&bench));
    QCOMPARE(workbench.workbench->state().titleFocusToken(), titleRequests + 1);
}

QTEST_MAIN(MenuBarTest)
#include "tst_menu_bar.moc"
