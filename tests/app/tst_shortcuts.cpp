/*
 * Checks the table of application commands against itself and against decodeWorkbenchKey, then
 * runs commands in a Workbench. Two tests walk the table: one looks for commands that claim the
 * same key in the same scope, the other turns each workbench key into the events that US and
 * Russian layouts deliver and decodes them for each focused control. Rows written by hand add
 * cases such as key combinations that must decode to no command. The remaining tests check that
 * some commands decline in some focus modes and that stepping through the rail tabs stops at both
 * ends.
 */
#include "app/ApplicationCommandRouting.h"
#include "workbench/ContextRailTab.h"
#include "workbench/Workbench.h"
#include "workbench/WorkbenchShortcuts.h"

#include <QKeyEvent>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace sarvinel;

namespace {

constexpr FocusedControl everyControl[]{FocusedControl::searchField, FocusedControl::resultList,
    FocusedControl::bodyEditor, FocusedControl::contextRail, FocusedControl::other};

// The names appear in failure messages and also serve as scope keys in the clash test, so they
// must differ: two controls with one name would share a key table.
QString nameOf(FocusedControl control)
{
    switch (control) {
    case FocusedControl::searchField: return QStringLiteral("search field");
    case FocusedControl::resultList: return QStringLiteral("result list");
    case FocusedControl::bodyEditor: return QStringLiteral("body editor");
    case FocusedControl::contextRail: return QStringLiteral("context rail");
    case FocusedControl::other: return QStringLiteral("other control");
    }
    return {};
}

// A letter key on a Russian layout: the Qt key of the letter it types, its
// keysym and its X11 key code (the key's position).
struct CyrillicKey {
    int qtKey;
    quint32 keysym;
    quint32 scanCode;
};

// Returns nullopt for a key that is not one of the 26 letters, and typedKeysFor then makes no
// Russian forms of it. Qt::Key_L gives {0x414, 0x6c4, 46}, the same key that the plain Cyrillic L
// row of decodesKeys_data sends.
std::optional<CyrillicKey> russianLayoutKey(int latinKey)
{
    static const QHash<int, CyrillicKey> keys{
        {Qt::Key_Q, {0x419, 0x6ca, 24}}, {Qt::Key_W, {0x426, 0x6c3, 25}}, {Qt::Key_E, {0x423, 0x6d5, 26}},
        {Qt::Key_R, {0x41a, 0x6cb, 27}}, {Qt::Key_T, {0x415, 0x6c5, 28}}, {Qt::Key_Y, {0x41d, 0x6ce, 29}},
        {Qt::Key_U, {0x413, 0x6c7, 30}}, {Qt::Key_I, {0x428, 0x6db, 31}}, {Qt::Key_O, {0x429, 0x6dd, 32}},
        {Qt::Key_P, {0x417, 0x6da, 33}}, {Qt::Key_A, {0x424, 0x6c6, 38}}, {Qt::Key_S, {0x42b, 0x6d9, 39}},
        {Qt::Key_D, {0x412, 0x6d7, 40}}, {Qt::Key_F, {0x410, 0x6c1, 41}}, {Qt::Key_G, {0x41f, 0x6d0, 42}},
        {Qt::Key_H, {0x420, 0x6d2, 43}}, {Qt::Key_J, {0x41e, 0x6cf, 44}}, {Qt::Key_K, {0x41b, 0x6cc, 45}},
        {Qt::Key_L, {0x414, 0x6c4, 46}}, {Qt::Key_Z, {0x42f, 0x6d1, 52}}, {Qt::Key_X, {0x427, 0x6de, 53}},
        {Qt::Key_C, {0x421, 0x6d3, 54}}, {Qt::Key_V, {0x41c, 0x6cd, 55}}, {Qt::Key_B, {0x418, 0x6c9, 56}},
        {Qt::Key_N, {0x422, 0x6d4, 57}}, {Qt::Key_M, {0x42c, 0x6d8, 58}},
    };
    const auto found = keys.constFind(latinKey);
    return found == keys.cend() ? std::nullopt : std::optional(*found);
}

// The key events one key combination arrives as: as typed on a US layout
// (Shift+Tab as Backtab), and for a letter as typed on a Russian layout,
// in the forms the platform delivers: the letter the layout types with its
// keysym and position (as X11 reports it without Ctrl), the Latin key with
// the Cyrillic keysym (with Ctrl, Qt puts the Latin letter in), and the
// Cyrillic letter with a Latin keysym.
struct TypedKey {
    QString layout;
    int key;
    Qt::KeyboardModifiers modifiers;
    // A zero here or in keysym means the event gives no such native value, as in the US form,
    // which must be decoded from key and modifiers alone.
    quint32 scanCode = 0;
    quint32 keysym = 0;

    std::unique_ptr<QKeyEvent> event() const
    {
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, modifiers, scanCode, keysym, 0);
    }
};

QList<TypedKey> typedKeysFor(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    int key = combination.key();
    // Qt reports Shift+Tab as Key_Backtab and keeps the Shift modifier, so only the key is swapped
    // here.
    if (key == Qt::Key_Tab && modifiers.testFlag(Qt::ShiftModifier))
        key = Qt::Key_Backtab;
    QList<TypedKey> typed{{QStringLiteral("US layout"), key, modifiers}};
    if (const std::optional<CyrillicKey> russian = russianLayoutKey(key)) {
        // Qt numbers the letter keys in a row, as Latin keysyms do for small letters: for Key_L
        // the offset is 11, and 'a' + 11 is 0x6c, the keysym of l.
        const quint32 latinKeysym = quint32('a' + (key - Qt::Key_A));
        typed.append({QStringLiteral("Russian layout, by position"), russian->qtKey, modifiers, russian->scanCode,
            russian->keysym});
        typed.append({QStringLiteral("Russian layout, Latin key"), key, modifiers, russian->scanCode, russian->keysym});
        // With a Cyrillic key and no scan code, the keysym is the one Latin clue left to the
        // decoder.
        typed.append({QStringLiteral("Russian layout, Latin keysym"), russian->qtKey, modifiers, 0, latinKeysym});
    }
    return typed;
}

QList<QKeySequence> keysOf(const ApplicationCommand &command)
{
    // Starts from the further keys and puts the main key in front when there is one. A command
    // with neither gives an empty list, and the loops over it then do nothing.
    QList<QKeySequence> keys = command.moreKeys;
    if (!command.key.isEmpty())
        keys.prepend(command.key);
    return keys;
}

QString describe(QKeyCombination key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

} // namespace

class WorkbenchShortcutsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void tableHasUniqueIdsAndNoKeyTwiceInOneScope();
    void everyKeyReachesItsCommandFromEachControl();
    void decodesKeys_data();
    void decodesKeys();
    void commandsDeclineByTheFocusMode_data();
    void commandsDeclineByTheFocusMode();
    void railTabsStepWithoutWrapping();
};

void WorkbenchShortcutsTest::tableHasUniqueIdsAndNoKeyTwiceInOneScope()
{
    QStringList clashes;
    QSet<QString> ids;
    // Menu items' shortcuts fire in every window with the menus; the keys
    // of the workbench window count per focused control; window keys per
    // window.
    QHash<QKeyCombination, QString> menuKeys;
    // Keyed first by window name or control name, then by key, so one key may serve different
    // commands in different scopes.
    QHash<QString, QHash<QKeyCombination, QString>> scoped;
    // Records the key for this command and notes a clash if another ID holds it in the same scope.
    // The same ID again is no clash, so a command may list two sequences that normalize to one
    // key. The newest ID replaces the old one, so a third command is compared with the second.
    const auto take = [&clashes](QHash<QKeyCombination, QString> &taken, QKeyCombination key, const QString &id,
                          const QString &where) {
        const QString other = taken.value(key);
        if (!other.isEmpty() && other != id)
            clashes.append(describe(key) + QStringLiteral(" in ") + where + QStringLiteral(": ") + other
                + QStringLiteral(" and ") + id);
        taken.insert(key, id);
    };
    for (const ApplicationCommand &command : applicationCommands()) {
        const QString id = QString::fromLatin1(command.id);
        QVERIFY2(!ids.contains(id), qPrintable(id));
        ids.insert(id);
        QVERIFY2(command.onWorkbench || command.elsewhere || command.move != VerticalMove::none, qPrintable(id));
        for (const QKeySequence &sequence : keysOf(command)) {
            // Normalizing first lets two forms of the same key meet in the table. Only the first
            // combination of a sequence is looked at.
            const QKeyCombination key = normalizedShortcutKey(sequence[0]);
            if (command.menu != ApplicationMenu::none)
                take(menuKeys, key, id, QStringLiteral("the menus"));
            if (command.keyScope == CommandKeyScope::namedWindows) {
                for (QLatin1String window : command.windows)
                    take(scoped[window], key, id, window);
            }
            if (command.keyScope != CommandKeyScope::workbench)
                continue;
            for (FocusedControl control : everyControl) {
                // Where the control keeps the key, the command does not claim it, so the same key
                // is free for another command in that control's scope.
                if (command.focusedControls.at(control) != KeyUse::control)
                    take(scoped[nameOf(control)], key, id, nameOf(control));
            }
        }
    }
    QCOMPARE(clashes, QStringList());
}

void WorkbenchShortcutsTest::everyKeyReachesItsCommandFromEachControl()
{
    int checked = 0;
    for (const ApplicationCommand &command : applicationCommands()) {
        if (command.keyScope != CommandKeyScope::workbench)
            continue;
        for (const QKeySequence &sequence : keysOf(command)) {
            for (const TypedKey &typed : typedKeysFor(sequence[0])) {
                const std::unique_ptr<QKeyEvent> event = typed.event();
                for (FocusedControl control : everyControl) {
                    // The command must be found even when the control keeps the key; the use value
                    // alone tells who gets it.
                    const DecodedWorkbenchKey decoded = decodeWorkbenchKey(*event, control);
                    const QString where = QString::fromLatin1(command.id) + u' ' + describe(sequence[0])
                        + QStringLiteral(", ") + typed.layout + QStringLiteral(", ") + nameOf(control);
                    // Compares addresses, so the decoder has to return a pointer into the same
                    // table that applicationCommands() gives, not to a copy of the row.
                    QVERIFY2(decoded.command == &command, qPrintable(where));
                    QVERIFY2(decoded.use == command.focusedControls.at(control), qPrintable(where));
                    ++checked;
                }
            }
        }
    }
    // Without this the test would pass on a table with no workbench keys, since the loops would
    // check nothing.
    QVERIFY(checked > 0);
}

void WorkbenchShortcutsTest::decodesKeys_data()
{
    // The types in each row must match these columns exactly, hence the int casts and the u
    // suffixes in the rows; a plain string literal is stored as a QString.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<FocusedControl>("control");
    QTest::addColumn<QString>("command");
    QTest::addColumn<KeyUse>("use");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const auto field = FocusedControl::searchField;
    const auto list = FocusedControl::resultList;
    const auto body = FocusedControl::bodyEditor;
    const auto rail = FocusedControl::contextRail;
    const auto command = KeyUse::command;
    const auto control = KeyUse::control;
    // Marks rows that must decode to no command: decodesKeys turns a null command pointer into an
    // empty string before comparing.
    const QString no;

    // The keypad modifier must not matter: Ctrl with keypad Enter is the same command as
    // Ctrl+Return in the next row, though there the body editor gets the key first.
    QTest::newRow("Ctrl+keypad Enter is Under This") << int(Qt::Key_Enter) << (ctrl | Qt::KeypadModifier) << 104u
                                                     << 0u << field << "card.underThis" << command;
    QTest::newRow("the body editor takes Ctrl+Return first")
        << int(Qt::Key_Return) << ctrl << 0u << 0u << body << "card.underThis" << KeyUse::controlFirst;
    QTest::newRow("keypad Enter opens") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0u
                                        << 0u << list << "mainBox.open" << command;
    QTest::newRow("Shift+Tab opens") << int(Qt::Key_Backtab) << shift << 0u << 0u << list << "mainBox.open"
                                     << command;
    QTest::newRow("the rail keeps Return") << int(Qt::Key_Return) << none << 0u << 0u << rail << "mainBox.open"
                                           << control;
    QTest::newRow("the body editor keeps Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                                << 116u << 0u << body << "mainBox.selectNext" << control;
    // Shift+Escape decodes to the same command in this row and the next, but the search field
    // gives the key up while the other control keeps it.
    QTest::newRow("Shift+Escape in the field") << int(Qt::Key_Escape) << shift << 0u << 0u << field
                                               << "mainBox.clearSearch" << command;
    QTest::newRow("Shift+Escape elsewhere") << int(Qt::Key_Escape) << shift << 0u << 0u << FocusedControl::other
                                            << "mainBox.clearSearch" << control;
    QTest::newRow("Escape in the rail") << int(Qt::Key_Escape) << none << 9u << 0u << rail
                                        << "workbench.clearSearch" << command;
    // The AZERTY key that types "&" is the 1 key: Ctrl on it is Ctrl+1.
    QTest::newRow("Ctrl+1 by position") << int(Qt::Key_Ampersand) << ctrl << 10u << 0x26u << field
                                        << "view.railTab.vault" << command;
    // A Latin layout keeps its own letters: Dvorak's L lies where US has P.
    QTest::newRow("Ctrl+L on Dvorak") << int(Qt::Key_L) << ctrl << 33u << 0x6cu << field << "view.focusSearch"
                                      << command;
    // Menu-only shortcuts and near misses are no key of the workbench.
    QTest::newRow("Ctrl+6") << int(Qt::Key_6) << ctrl << 0u << 0u << field << no << control;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << 32u << 0x6fu << field << no << control;
    QTest::newRow("Ctrl+Shift+I") << int(Qt::Key_I) << ctrlShift << 0u << 0u << field << no << control;
    QTest::newRow("Ctrl+Shift+X") << int(Qt::Key_X) << ctrlShift << 0u << 0u << body << no << control;
    // This is the key position of Ctrl+1 (scan code 10) with Shift added; finding the key by
    // position must not drop the extra modifier.
    QTest::newRow("Ctrl+Shift+1") << int(Qt::Key_Exclam) << ctrlShift << 10u << 0x21u << field << no << control;
    QTest::newRow("Alt+L") << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::AltModifier) << 0u << 0u << field << no
                           << control;
    QTest::newRow("Ctrl+Meta+L") << int(Qt::Key_L) << (ctrl | Qt::MetaModifier) << 0u << 0u << field << no
                                 << control;
    // Without Ctrl these are letters being typed. Both rows use scan code 46, the position of L,
    // so the lookup by position must not turn them into Ctrl+L.
    QTest::newRow("plain L") << int(Qt::Key_L) << none << 46u << 0x6cu << field << no << control;
    QTest::newRow("plain Cyrillic L") << 0x414 << none << 46u << 0x6c4u << field << no << control;
    QTest::newRow("Ctrl+Shift+J") << int(Qt::Key_J) << ctrlShift << 0u << 0u << list << no << control;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << 0u << 0u << list << no << control;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << 0u << 0u
                                << list << no << control;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << 0u << 0u << field << no << control;
}

void WorkbenchShortcutsTest::decodesKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(quint32, keysym);
    QFETCH(FocusedControl, control);
    QFETCH(QString, command);
    QFETCH(KeyUse, use);
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, keysym, 0);
    const DecodedWorkbenchKey decoded = decodeWorkbenchKey(event, control);
    QCOMPARE(decoded.command ? QString::fromLatin1(decoded.command->id) : QString(), command);
    QCOMPARE(decoded.use, use);
}

void WorkbenchShortcutsTest::commandsDeclineByTheFocusMode_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<MainBoxFocusMode>("mode");
    QTest::addColumn<bool>("runs");
    using Mode = MainBoxFocusMode;
    // Three commands in four modes give twelve rows: each runs in search and in the result list
    // and declines while the title or the body has the focus.
    for (const char *clear : {"workbench.clearSearch", "mainBox.clearSearch", "mainBox.open"}) {
        QTest::addRow("%s, search", clear) << clear << Mode::search << true;
        QTest::addRow("%s, result list", clear) << clear << Mode::resultList << true;
        QTest::addRow("%s, title", clear) << clear << Mode::title << false;
        QTest::addRow("%s, body", clear) << clear << Mode::body << false;
    }
    // Unlike the commands above, moving down also declines in search.
    QTest::newRow("Down, search") << "mainBox.selectNext" << Mode::search << false;
    QTest::newRow("Down, result list") << "mainBox.selectNext" << Mode::resultList << true;
    QTest::newRow("Up, body") << "mainBox.selectPrevious" << Mode::body << false;
    // Any other command runs whatever the mode.
    QTest::newRow("rail tab, body") << "view.railTab.bib" << Mode::body << true;
    QTest::newRow("focus search, title") << "view.focusSearch" << Mode::title << true;
}

void WorkbenchShortcutsTest::commandsDeclineByTheFocusMode()
{
    QFETCH(QString, command);
    QFETCH(MainBoxFocusMode, mode);
    QFETCH(bool, runs);
    Workbench workbench(std::nullopt);
    // A filter text is set first so that clearing has something to remove and a declined command
    // something to leave alone.
    workbench.state().setMainBoxFilterText(QStringLiteral("alpha"));
    workbench.state().setMainBoxFocusMode(mode);
    // The Latin-1 bytes live only until the end of this statement, so applicationCommand must not
    // keep the view it is given. The check below stops the test before a null row is dereferenced.
    const ApplicationCommand *row = applicationCommand(QLatin1String(command.toLatin1()));
    QVERIFY(row);
    QCOMPARE(performWorkbenchCommand(*row, workbench), runs);
    // A declined command changed nothing; a clearing one emptied the filter.
    if (!runs) {
        QCOMPARE(workbench.state().mainBoxFocusMode(), mode);
        QCOMPARE(workbench.state().mainBoxFilterText(), QStringLiteral("alpha"));
    } else if (command.endsWith(QLatin1String("clearSearch"))) {
        QCOMPARE(workbench.state().mainBoxFilterText(), QString());
    }
    QCoreApplication::processEvents();
}

void WorkbenchShortcutsTest::railTabsStepWithoutWrapping()
{
    // The first argument is true for a step forward and false for a step back. Forward from vault
    // comes index, back from bib comes pin; vault and bib are the two ends, and a step past either
    // gives nullopt.
    QCOMPARE(adjacentContextRailTab(true, ContextRailTab::vault), std::optional(ContextRailTab::index));
    QCOMPARE(adjacentContextRailTab(false, ContextRailTab::bib), std::optional(ContextRailTab::pin));
    QCOMPARE(adjacentContextRailTab(false, ContextRailTab::vault), std::nullopt);
    QCOMPARE(adjacentContextRailTab(true, ContextRailTab::bib), std::nullopt);
}

QTEST_MAIN(WorkbenchShortcutsTest)
#include "tst_shortcuts.moc"
