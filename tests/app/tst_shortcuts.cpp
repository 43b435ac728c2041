#include "app/ApplicationCommandRouting.h"
#include "workbench/ContextRailTab.h"
#include "workbench/WorkbenchShortcuts.h"

#include <QKeyEvent>
#include <QtTest>


using namespace sarvinel;

namespace {

QKeyEvent keyEvent(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0);
}

const ApplicationCommand &command(const char *id)
{
    const ApplicationCommand *found = applicationCommand(QLatin1String(id));
    Q_ASSERT(found);
    return *found;
}

} // namespace

class WorkbenchShortcutsTest : public QObject {
    Q_OBJECT

private slots:
    void decodesCommands_data();
    void decodesCommands();
    void verticalMoves_data();
    void verticalMoves();
    void plainVerticalArrows();
    void railTabsStepWithoutWrapping();
    void routingDeclinesClearSearchInTitleAndBody_data();
    void routingDeclinesClearSearchInTitleAndBody();
    void routingCapturesFocusForSomeCommandsOnly();
};

void WorkbenchShortcutsTest::decodesCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<QString>("command");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const QString no;

    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << 0u << "view.railTab.vault";
    QTest::newRow("Ctrl+2") << int(Qt::Key_2) << ctrl << 0u << "view.railTab.index";
    QTest::newRow("Ctrl+3") << int(Qt::Key_3) << ctrl << 0u << "view.railTab.nearby";
    QTest::newRow("Ctrl+4") << int(Qt::Key_4) << ctrl << 0u << "view.railTab.pin";
    QTest::newRow("Ctrl+5") << int(Qt::Key_5) << ctrl << 0u << "view.railTab.bib";
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << 0u << "view.focusSearch";
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << 0u << "card.rename";
    QTest::newRow("Meta+L") << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::MetaModifier) << 0u
                            << "view.centerActiveCard";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << 0u << "workbench.clearSearch";
    QTest::newRow("Escape on X11") << int(Qt::Key_Escape) << none << 9u << "workbench.clearSearch";
    QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0u << no;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << 0u << "card.underThis";
    QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter) << (ctrl | Qt::KeypadModifier) << 0u
                                       << "card.underThis";
    QTest::newRow("Ctrl+keypad Enter on X11") << int(Qt::Key_Enter) << (ctrl | Qt::KeypadModifier) << 104u
                                              << "card.underThis";
    QTest::newRow("Ctrl+Shift+Return") << int(Qt::Key_Return) << ctrlShift << 0u << "card.besideThis";
    QTest::newRow("Ctrl+Shift+P") << int(Qt::Key_P) << ctrlShift << 0u << "card.togglePin";
    QTest::newRow("Ctrl+Shift+R") << int(Qt::Key_R) << ctrlShift << 0u << "file.reloadVault";
    QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << ctrlShift << 0u << "card.inboxFromClipboard";
    QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << ctrlShift << 0u << "card.addToWritingAssembly";
    QTest::newRow("Ctrl+7") << int(Qt::Key_7) << ctrl << 0u << "view.openVaultMap";
    QTest::newRow("Ctrl+8") << int(Qt::Key_8) << ctrl << 0u << "view.toggleContextRail";
    // The key position wins on layouts whose keys give other letters.
    QTest::newRow("Ctrl+L on a Cyrillic layout") << int(0x0434) << ctrl << 46u << "view.focusSearch";
    QTest::newRow("Ctrl+Shift+R by position") << int(0x043a) << ctrlShift << 27u << "file.reloadVault";
    // Menu-only shortcuts and near misses are no shortcut here.
    QTest::newRow("Ctrl+6") << int(Qt::Key_6) << ctrl << 0u << no;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << 0u << no;
    QTest::newRow("Ctrl+O on X11") << int(Qt::Key_O) << ctrl << 32u << no;
    QTest::newRow("Ctrl+Shift+I") << int(Qt::Key_I) << ctrlShift << 0u << no;
    QTest::newRow("Ctrl+Shift+X") << int(Qt::Key_X) << ctrlShift << 0u << no;
    QTest::newRow("Ctrl+Shift+1") << int(Qt::Key_Exclam) << ctrlShift << 10u << no;
    QTest::newRow("Alt+L") << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::AltModifier) << 0u << no;
    QTest::newRow("Ctrl+Meta+L") << int(Qt::Key_L) << (ctrl | Qt::MetaModifier) << 0u << no;
    QTest::newRow("plain L") << int(Qt::Key_L) << none << 0u << no;
    QTest::newRow("plain Return") << int(Qt::Key_Return) << none << 0u << no;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << 0u << no;
    QTest::newRow("Ctrl+J is a move, not a command") << int(Qt::Key_J) << ctrl << 0u << no;
}

void WorkbenchShortcutsTest::decodesCommands()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(QString, command);
    const QKeyEvent event = keyEvent(key, modifiers, scanCode);
    const ApplicationCommand *decoded = workbenchCommandForShortcut(shortcutInputOf(event));
    QCOMPARE(decoded ? QString::fromLatin1(decoded->id) : QString(), command);
}

void WorkbenchShortcutsTest::verticalMoves_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("move");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+J") << int(Qt::Key_J) << ctrl << 0u << int(VerticalMove::down);
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << 0u << int(VerticalMove::up);
    QTest::newRow("Ctrl+K by position") << int(0x043b) << ctrl << 45u << int(VerticalMove::up);
    QTest::newRow("Ctrl+Shift+J") << int(Qt::Key_J) << (ctrl | Qt::ShiftModifier) << 0u << int(VerticalMove::none);
    QTest::newRow("plain J") << int(Qt::Key_J) << Qt::KeyboardModifiers() << 0u << int(VerticalMove::none);
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << 0u << int(VerticalMove::none);
}

void WorkbenchShortcutsTest::verticalMoves()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(int, move);
    const QKeyEvent event = keyEvent(key, modifiers, scanCode);
    QCOMPARE(int(verticalMoveShortcut(shortcutInputOf(event))), move);
}

void WorkbenchShortcutsTest::plainVerticalArrows()
{
    const auto plain = [](int key, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0) {
        const QKeyEvent event = keyEvent(key, modifiers, scanCode);
        return isPlainVerticalArrowKey(event.modifiers(), shortcutInputOf(event).keyCode);
    };
    QVERIFY(plain(Qt::Key_Up, Qt::NoModifier));
    QVERIFY(plain(Qt::Key_Down, Qt::KeypadModifier, 116));
    QVERIFY(!plain(Qt::Key_Down, Qt::ShiftModifier));
    QVERIFY(!plain(Qt::Key_Up, Qt::AltModifier));
    QVERIFY(!plain(Qt::Key_Left, Qt::NoModifier));
}

void WorkbenchShortcutsTest::railTabsStepWithoutWrapping()
{
    QCOMPARE(adjacentContextRailTab(true, ContextRailTab::vault), std::optional(ContextRailTab::index));
    QCOMPARE(adjacentContextRailTab(false, ContextRailTab::bib), std::optional(ContextRailTab::pin));
    QCOMPARE(adjacentContextRailTab(false, ContextRailTab::vault), std::nullopt);
    QCOMPARE(adjacentContextRailTab(true, ContextRailTab::bib), std::nullopt);
}

void WorkbenchShortcutsTest::routingDeclinesClearSearchInTitleAndBody_data()
{
    QTest::addColumn<MainBoxFocusMode>("mode");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("search") << MainBoxFocusMode::search << true;
    QTest::newRow("result list") << MainBoxFocusMode::resultList << true;
    QTest::newRow("title") << MainBoxFocusMode::title << false;
    QTest::newRow("body") << MainBoxFocusMode::body << false;
}

void WorkbenchShortcutsTest::routingDeclinesClearSearchInTitleAndBody()
{
    QFETCH(MainBoxFocusMode, mode);
    QFETCH(bool, cleared);
    int clears = 0;
    int restores = 0;
    WorkbenchCommandSet set;
    set.focusMode = [mode] { return mode; };
    set.clearSearch = [&clears] { ++clears; };
    set.restoreFocus = [&restores](const WorkbenchFocusSnapshot &) { ++restores; };
    QCOMPARE(performWorkbenchCommand(command("workbench.clearSearch"), set), cleared);
    QCOMPARE(clears, cleared ? 1 : 0);
    QCOMPARE(restores, 0);
    // Any other command runs whatever the mode.
    QVERIFY(performWorkbenchCommand(command("file.reloadVault"), set));
}

void WorkbenchShortcutsTest::routingCapturesFocusForSomeCommandsOnly()
{
    QStringList restoredFor;
    QString current;
    std::optional<ContextRailTab> selectedTab;
    WorkbenchCommandSet set;
    set.focusMode = [] { return MainBoxFocusMode::resultList; };
    set.selectTab = [&selectedTab](ContextRailTab tab) { selectedTab = tab; };
    set.restoreFocus = [&](const WorkbenchFocusSnapshot &snapshot) {
        QCOMPARE(snapshot.focusMode, MainBoxFocusMode::resultList);
        restoredFor.append(current);
    };
    // Every key of the workbench, in the order of the table.
    for (const ApplicationCommand &each : applicationCommands()) {
        if (each.keyScope != CommandKeyScope::workbench)
            continue;
        current = QString::fromLatin1(each.id);
        QVERIFY(performWorkbenchCommand(each, set));
    }
    QCOMPARE(restoredFor,
        (QStringList{"view.openVaultMap", "view.toggleContextRail", "view.railTab.vault", "view.railTab.index",
            "view.railTab.nearby", "view.railTab.pin", "view.railTab.bib", "card.togglePin",
            "card.addToWritingAssembly"}));
    QCOMPARE(selectedTab, std::optional(ContextRailTab::bib));
}

QTEST_MAIN(WorkbenchShortcutsTest)
#include "tst_shortcuts.moc"
