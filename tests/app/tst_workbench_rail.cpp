/*
 * Drives a whole WorkbenchWindow over a small vault in a temporary folder and checks that the
 * context rail and the workbench state follow each other both ways. Clicks on rows, tabs and
 * buttons have to show up in the state, and changes to the state have to show up in the rail. A
 * second test moves the keyboard out of a card's body. Both write their cards first, then build
 * the window, and go on only after vaultLoadApplied, as the cards they use come from that load.
 */
#include "app/WorkbenchWindow.h"
#include "rail/ContextRailTabStrip.h"
#include "rail/GlobalVaultContextRail.h"
#include "rail/VaultInspector.h"
#include "support/TestFiles.h"
#include "support/ViewScreenshots.h"
#include "ui/FocusRingOverlay.h"
#include "ui/Identifiers.h"

#include "workbench/PinCommands.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// extraDrawer lands between the title line and ":END:", so it has to bring its own line end, as
// ":hub: yes\n" does; otherwise ":END:" would run on in the same line.
QByteArray placedCardFile(const QByteArray &address, const QByteArray &title, const QByteArray &extraDrawer = {},
    const QByteArray &body = {})
{
    return ":ZETTEL:\n:type: zettel\n:zettel-id: " + address + "\n:title: " + title + "\n" + extraDrawer
        + ":END:\n\n# " + title + "\n\n" + body + "\n";
}

} // namespace

// The rail as the workbench window builds it from its state.
class WorkbenchRailTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test, so settings left by one window cannot shape the next.
    void init() { QSettings().clear(); }

    void railFollowsTheWorkbench();
    void theKeyboardLeavesTheBodyByCtrlTab();
};

void WorkbenchRailTest::railFollowsTheWorkbench()
{
    // Declared before the window and so destroyed after it: the folder is still there while the
    // window goes.
    QTemporaryDir dir;
    write(dir.filePath("cards/1--one.md"), placedCardFile("1", "One"));
    write(dir.filePath("cards/1a--hub.md"), placedCardFile("1a", "Hub", ":hub: yes\n", "See [[1]] and [[1]]."));
    WorkbenchWindow window(dir.path());
    // The window is on the stack, so closing it must not delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
    window.show();
    QVERIFY(applied.wait());
    WorkbenchState &state = window.workbench().state();

    auto *rail = findByIdentifier<VaultInspector>(&window, QStringLiteral("mainBox.contextRail"));
    QVERIFY(rail);
    QTRY_VERIFY(findByIdentifier(rail, QStringLiteral("mainBox.vault.1a")));
    QVERIFY(rail->isVisible());
    QVERIFY(rail->width() >= WorkbenchWindow::contextRailMinimumWidth);
    auto *hubRow = rail->findChildren<GlobalVaultRow *>(QStringLiteral("mainBox.vault.1a")).constLast();
    // The body of 1a names [[1]] twice, and a repeated link counts again: two links, though only
    // one card is linked.
    QCOMPARE(hubRow->linkCountText(), QStringLiteral("2 links"));
    screenshot(&window, QStringLiteral("workbench-rail"));

    // A row selects its card, and the rail moves on to Nearby.
    QTest::mouseClick(findByIdentifier<GlobalVaultRow>(rail, QStringLiteral("mainBox.vault.1")), Qt::LeftButton);
    // The selection holds the card's file path, not its address: row "1" gives cards/1--one.md.
    QCOMPARE(state.placedSelection(), std::optional(dir.filePath("cards/1--one.md")));
    QCOMPARE(state.selectedPlacementAnchorID(), state.placedSelection());
    QCOMPARE(state.selectedContextRailTab(), ContextRailTab::nearby);
    // The state has changed by the time the click returns, but the rail may follow later, hence a
    // wait here after the plain comparisons above.
    QTRY_COMPARE(rail->railKind(), std::optional(ContextRailKind::neighborhood));

    // The strip writes the workbench's tab.
    QTest::mouseClick(rail->tabStrip()->tabButton(ContextRailTab::bib), Qt::LeftButton);
    QCOMPARE(state.selectedContextRailTab(), ContextRailTab::bib);
    QTRY_COMPARE(rail->property("accessibilityValue").toString(), QStringLiteral("bib"));

    // The Pin tab's rows reach the workbench's pin commands.
    const QString hubID = dir.filePath("cards/1a--hub.md");
    // Pinning acts on the current selection, so the hub is selected first. The selection then goes
    // back to card 1, or opening the pin would change nothing the test could see.
    state.setPlacedSelection(hubID);
    window.workbench().pinCommands().togglePinForSelection();
    QCOMPARE(state.pinnedCardIDs(), QList<QString>{hubID});
    state.setPlacedSelection(dir.filePath("cards/1--one.md"));
    QTest::mouseClick(rail->tabStrip()->tabButton(ContextRailTab::pin), Qt::LeftButton);
    QToolButton *open = nullptr;
    // Each try searches again, so open ends up pointing at the button once the Pin tab has built
    // its row.
    QTRY_VERIFY((open = findByIdentifier<QToolButton>(rail, QStringLiteral("mainBox.pin.open.1a"))));
    open->click();
    QTRY_COMPARE(state.placedSelection(), std::optional(hubID));
    auto *unpin = rail->findChild<QAction *>(QStringLiteral("mainBox.pin.unpin.1a"));
    QVERIFY(unpin);
    unpin->trigger();
    QTRY_VERIFY(state.pinnedCardIDs().isEmpty());
    // An empty list in the state does not mean the change is saved, so outstanding saves are
    // waited for.
    window.workbench().pinCommands().waitForSaves();

    // The same rail pointer is used after hiding and showing, so the widget has to be kept, not
    // rebuilt.
    state.setContextVisible(false);
    QTRY_VERIFY(!rail->isVisible());
    state.setContextVisible(true);
    QTRY_VERIFY(rail->isVisible());
}

// Tab types blanks in a card's body, which held the keyboard there for
// good: Ctrl+Tab now goes on along the window's focus chain and
// Ctrl+Shift+Tab comes back, and a control reached by the keyboard shows a
// focus ring.
void WorkbenchRailTest::theKeyboardLeavesTheBodyByCtrlTab()
{
    FocusRingOverlay::install();
    QTemporaryDir dir;
    write(dir.filePath("cards/1--one.md"), placedCardFile("1", "One"));
    write(dir.filePath("cards/1a--two.md"), placedCardFile("1a", "Two"));
    WorkbenchWindow window(dir.path());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
    window.show();
    QVERIFY(applied.wait());
    // A widget has the keyboard focus only in an active window, so every focus check below rests
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.workbench().state().setPlacedSelection(dir.filePath("cards/1--one.md"));
    QPlainTextEdit *body = nullptr;
    QTRY_VERIFY((body = window.findChild<QPlainTextEdit *>()) && body->isVisible());
    body->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(body->hasFocus());
    QCOMPARE(FocusRingOverlay::ringedWidget(), nullptr);

    QTest::keyClick(body, Qt::Key_Tab, Qt::ControlModifier);
    QWidget *reached = QApplication::focusWidget();
    QVERIFY(reached && reached != body);
    // Two blanks in a row would mean that Ctrl+Tab had typed into the body as a plain Tab does.
    QCOMPARE(body->toPlainText().contains(QStringLiteral("  ")), false);
    // A control with this property draws its own ring, so the overlay is checked only for the
    // others.
    if (!reached->property("drawsOwnFocusRing").toBool())
        QCOMPARE(FocusRingOverlay::ringedWidget(), reached);
    // A click puts the ring away.
    body->setFocus(Qt::MouseFocusReason);
    QCOMPARE(FocusRingOverlay::ringedWidget(), nullptr);
    // With Shift held, Qt reports Tab as Key_Backtab. Only leaving the body is checked, not which
    // control comes before it.
    QTest::keyClick(body, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QApplication::focusWidget() != body);
}

QTEST_MAIN(WorkbenchRailTest)
#include "tst_workbench_rail.moc"
