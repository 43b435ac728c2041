/*
 * Checks which rail the inspector shows for a tab and a selection, and how clicks, arrow keys and
 * accessibility values follow the tab. Table tests call helper functions directly; the others
 * build a RailWindow, whose FakeWorkbench holds the tab and the snapshot. A click or key goes
 * through a binding into the workbench, which renders the inspector again before the call returns,
 * so results can be compared straight after the event. State that a test changes directly needs
 * its own render() call. Tests that depend on focus must show and activate the window first.
 */
#include "rail/ContextRailTabStrip.h"
#include "rail/GlobalVaultContextRail.h"
#include "ui/RailSurfaces.h"
#include "rail/VaultInspector.h"
#include "support/KeyArrivals.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"
#include "ui/Identifiers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

// The test tables store their columns by meta type, so both enums are declared here; the macro
// specialises a Qt template and has to stand outside a namespace.
Q_DECLARE_METATYPE(sarvinel::ContextRailTab)
Q_DECLARE_METATYPE(sarvinel::ContextRailKind)

namespace {

// The workbench's side of the rail, reduced to what the rail reads and
// writes: each write through a binding renders the rail again at once, so
// a rail replaced by its own click is replaced while that click runs.
struct FakeWorkbench {
    ContextRailTab tab = ContextRailTab::vault;
    VaultInspectorSnapshot snapshot;
    // Ids written through the selection binding, in order and with repeats, so a test can tell one
    // write from two. A cleared selection is recorded as nullopt.
    QList<std::optional<QString>> placedSelections;
    VaultInspector *inspector = nullptr;

    // The snapshot is handed over as it stands now, while the binding getters read this object
    // when they are called. The lambdas capture this, so the workbench has to stay at its address
    // for as long as the inspector may call them; RailWindow holds it as a member that does not
    // move.
    VaultInspectorInputs inputs()
    {
        VaultInspectorInputs result;
        result.snapshot = snapshot;
        result.bindings.selectedTab = {[this] { return tab; }, [this](const ContextRailTab &value) {
                                           tab = value;
                                           render();
                                       }};
        result.bindings.selectedCardID = {[this] { return snapshot.selectedCard ? std::optional(snapshot.selectedCard->id) : std::nullopt; },
            [this](const std::optional<QString> &id) {
                placedSelections.append(id);
                // As the workbench does: a placed selection leaves the Vault tab for Nearby.
                snapshot.selectedCard = snapshot.index.card(id);
                if (id && tab == ContextRailTab::vault)
                    tab = ContextRailTab::nearby;
                // Rendered once, after card and tab have both changed. A render between the two
                // would give the inspector the new card while it is still on the Vault tab.
                render();
            }};
        return result;
    }
    void render() { inspector->setInputs(inputs()); }
};

// A top-level window with the inspector and one other focusable field. The window is declared
// first because the child widgets take it as parent while the members are initialised in order; it
// then owns them and deletes them with itself.
struct RailWindow {
    QWidget window;
    QLineEdit *elsewhere = new QLineEdit(&window);
    VaultInspector *inspector = new VaultInspector(&window);
    FakeWorkbench workbench;

    RailWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(elsewhere);
        layout->addWidget(inspector, 1);
        window.resize(360, 620);
        // The first render dereferences this pointer, so it has to be set before.
        workbench.inspector = inspector;
        workbench.render();
    }
    ContextRailTabStrip *strip() const { return inspector->tabStrip(); }
    ContextRailTabButton *button(ContextRailTab tab) const { return strip()->tabButton(tab); }
    // Needed before focus checks, since hasFocus() and QApplication::focusWidget() depend on an
    // active window. The result is false if the window is not activated in time, so callers verify
    // it.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

VaultIndex indexWith(const QList<ZettelCard> &cards)
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    return buildVaultIndex(sources);
}

// Sends one arrow key to the widget with focus; whether anyone took it.
bool pressArrow(Qt::Key key, bool autoRepeat = false)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return false;
    // A hand-made event, since the tests need the auto-repeat flag and the accepted state
    // afterwards. sendEvent() runs the handlers before it returns; a key the widget ignores goes
    // on to its parents, so false means none of them accepted it either.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
    return press.isAccepted();
}

} // namespace

class VaultInspectorTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. A fixed style keeps sizes and drawing from following the
    // desktop's native style.
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    void tabSteps_data();
    void tabSteps();
    void connectedTabRadius_data();
    void connectedTabRadius();
    void railChoice_data();
    void railChoice();
    void onlyTheChosenRailExists();
    void clickSelectsWithoutTakingFocus();
    void accessibilityFollowsTheSelectedTab();
    void arrowKeysStepAndStopAtTheEnds();
    void vaultRowClickMovesToNearby();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

void VaultInspectorTest::tabSteps_data()
{
    QTest::addColumn<ContextRailTab>("tab");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<std::optional<ContextRailTab>>("expected");
    // Stepping off either end gives nullopt rather than wrapping round. The empty optional needs
    // its type spelled out to match the column.
    QTest::newRow("vault back") << ContextRailTab::vault << false << std::optional<ContextRailTab>();
    QTest::newRow("vault on") << ContextRailTab::vault << true << std::optional(ContextRailTab::index);
    QTest::newRow("nearby back") << ContextRailTab::nearby << false << std::optional(ContextRailTab::index);
    QTest::newRow("pin on") << ContextRailTab::pin << true << std::optional(ContextRailTab::bib);
    QTest::newRow("bib on") << ContextRailTab::bib << true << std::optional<ContextRailTab>();
}

void VaultInspectorTest::tabSteps()
{
    QFETCH(ContextRailTab, tab);
    QFETCH(bool, forward);
    QFETCH(std::optional<ContextRailTab>, expected);
    QCOMPARE(adjacentContextRailTab(forward, tab), expected);
}

// The expected radius is the smallest of 7, half the width and the full height. For 60 by 28 that
// is min(7, 30, 28) = 7, for 10 by 28 it is min(7, 5, 28) = 5, and for 6 by 4 it is min(7, 3, 4) =
// 3.
void VaultInspectorTest::connectedTabRadius_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("radius");
    QTest::newRow("ordinary tab") << QSizeF(60, 28) << 7.0;
    QTest::newRow("narrower than 14") << QSizeF(10, 28) << 5.0;
    QTest::newRow("lower than 7") << QSizeF(60, 5) << 5.0;
    QTest::newRow("both") << QSizeF(6, 4) << 3.0;
}

void VaultInspectorTest::connectedTabRadius()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, radius);
    // The offset origin catches a path that starts from zero. For the 60 by 28 tab the corners
    // compared below are (70, 48) and (10, 48).
    const QRectF rect(QPointF(10, 20), size);
    QCOMPARE(connectedTabCornerRadius(rect, ContextRailTabButton::cornerRadius), radius);
    // The open outline ends at the bottom of the trailing edge; the fill
    // returns along the bottom to where it began.
    QCOMPARE(railConnectedTabPath(rect, 7, false).currentPosition(), rect.bottomRight());
    QCOMPARE(railConnectedTabPath(rect, 7, true).currentPosition(), rect.bottomLeft());
}

void VaultInspectorTest::railChoice_data()
{
    QTest::addColumn<ContextRailTab>("tab");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<ContextRailKind>("kind");
    // With an inbox card in the snapshot these four tabs still show their own rail; the selection
    // has a say on Nearby.
    for (const auto tab : {ContextRailTab::vault, ContextRailTab::index, ContextRailTab::pin, ContextRailTab::bib}) {
        const ContextRailKind kind = tab == ContextRailTab::vault ? ContextRailKind::vault
            : tab == ContextRailTab::index                       ? ContextRailKind::index
            : tab == ContextRailTab::pin                         ? ContextRailKind::pin
                                                                 : ContextRailKind::bib;
        QTest::addRow("%s with an inbox card", qPrintable(rawValue(tab))) << tab << "inbox" << kind;
    }
    QTest::newRow("nearby, inbox card") << ContextRailTab::nearby << "inbox" << ContextRailKind::placement;
    // An inbox card wins over anything else that is set.
    QTest::newRow("nearby, inbox and placed") << ContextRailTab::nearby << "inbox+placed" << ContextRailKind::placement;
    QTest::newRow("nearby, placed card") << ContextRailTab::nearby << "placed" << ContextRailKind::neighborhood;
    QTest::newRow("nearby, pending note") << ContextRailTab::nearby << "pending" << ContextRailKind::nearbyUnavailable;
    QTest::newRow("nearby, nothing") << ContextRailTab::nearby << "" << ContextRailKind::nearbyUnavailable;
}

void VaultInspectorTest::railChoice()
{
    QFETCH(ContextRailTab, tab);
    QFETCH(QString, selection);
    QFETCH(ContextRailKind, kind);
    VaultInspectorSnapshot snapshot;
    // contains() lets "inbox+placed" set both cards, which is how the precedence row is built;
    // "pending" stands alone and is compared whole.
    if (selection.contains(QLatin1String("inbox")))
        snapshot.selectedUnplacedCard = inboxCard(QStringLiteral("20260101000000--loose.md"), QStringLiteral("Loose"));
    if (selection.contains(QLatin1String("placed")))
        snapshot.selectedCard = placedCard(QStringLiteral("4a"), QStringLiteral("Four A"));
    if (selection == QLatin1String("pending"))
        snapshot.selectedPendingLiteratureNote = pendingNote(QStringLiteral("p.md"), QStringLiteral("source-1"));
    QCOMPARE(contextRailKind(tab, snapshot), kind);
}

void VaultInspectorTest::onlyTheChosenRailExists()
{
    RailWindow view;
    FakeWorkbench &workbench = view.workbench;
    // A QPointer turns null when the rail is destroyed, so the test can watch for its end without
    // keeping a dangling pointer.
    QPointer<QWidget> vaultRail = view.inspector->rail();
    QVERIFY(qobject_cast<GlobalVaultContextRail *>(vaultRail));
    QCOMPARE(view.inspector->findChildren<GlobalVaultContextRail *>().size(), 1);

    // A render on the same tab keeps the rail and its own state.
    workbench.render();
    QCOMPARE(view.inspector->rail(), vaultRail.data());

    workbench.tab = ContextRailTab::index;
    workbench.render();
    QCOMPARE(view.inspector->railKind(), ContextRailKind::index);
    QVERIFY(findByIdentifier(view.inspector, QStringLiteral("mainBox.indexContextRail")));
    // Waits with the event loop running, because a replaced rail may be deleted later than the
    // render that replaced it. The search below then proves that no Vault rail was left behind in
    // the tree.
    QTRY_VERIFY(!vaultRail);
    QVERIFY(view.inspector->findChildren<GlobalVaultContextRail *>().isEmpty());

    // Back on the Vault tab, a new rail starts afresh.
    workbench.tab = ContextRailTab::vault;
    workbench.render();
    QVERIFY(qobject_cast<GlobalVaultContextRail *>(view.inspector->rail()));

    // On Nearby, another placed card keeps the neighbourhood rail; an inbox
    // card replaces it with the placement rail.
    workbench.tab = ContextRailTab::nearby;
    workbench.snapshot.selectedCard = placedCard(QStringLiteral("1"), QStringLiteral("One"));
    workbench.render();
    QPointer<QWidget> neighborhood = view.inspector->rail();
    QCOMPARE(neighborhood->objectName(), QStringLiteral("mainBox.localNeighborhood"));
    workbench.snapshot.selectedCard = placedCard(QStringLiteral("2"), QStringLiteral("Two"));
    workbench.render();
    // Both cards give the neighbourhood kind, so the rail is updated in place and keeps its
    // address.
    QCOMPARE(view.inspector->rail(), neighborhood.data());
    workbench.snapshot.selectedCard.reset();
    workbench.snapshot.selectedUnplacedCard = inboxCard(QStringLiteral("20260101000000--loose.md"));
    workbench.render();
    QCOMPARE(view.inspector->rail()->objectName(), QStringLiteral("mainBox.placementContextRail"));
    QTRY_VERIFY(!neighborhood);

    workbench.snapshot.selectedUnplacedCard.reset();
    workbench.render();
    auto *unavailable = qobject_cast<ContextUnavailableRail *>(view.inspector->rail());
    QVERIFY(unavailable);
    QCOMPARE(unavailable->title(), QStringLiteral("Nearby"));
    QCOMPARE(unavailable->description(), QStringLiteral("Select a card to inspect its local neighborhood."));
}

void VaultInspectorTest::clickSelectsWithoutTakingFocus()
{
    RailWindow view;
    QVERIFY(view.show());
    view.elsewhere->setFocus();
    QTRY_VERIFY(view.elsewhere->hasFocus());

    // The click runs the binding and the render before it returns, so tab and rail are compared
    // without waiting.
    QTest::mouseClick(view.button(ContextRailTab::pin), Qt::LeftButton);
    QCOMPARE(view.workbench.tab, ContextRailTab::pin);
    QCOMPARE(view.inspector->railKind(), ContextRailKind::pin);
    QVERIFY(view.elsewhere->hasFocus());
    QCOMPARE(view.strip()->focusedTab(), std::nullopt);
    QVERIFY(view.button(ContextRailTab::pin)->isSelectedTab());
    QVERIFY(!view.button(ContextRailTab::vault)->isSelectedTab());
}

void VaultInspectorTest::accessibilityFollowsTheSelectedTab()
{
    RailWindow view;
    // Each tab is selected in turn and the whole strip is checked against it, so a button left
    // marked from the previous round is caught. The window need not be shown for this.
    for (const ContextRailTab tab : allContextRailTabs) {
        view.strip()->selectTab(tab);
        QCOMPARE(view.inspector->property("accessibilityValue").toString(), rawValue(tab));
        QCOMPARE(view.strip()->property("accessibilityValue").toString(), rawValue(tab));
        for (const ContextRailTab other : allContextRailTabs) {
            const ContextRailTabButton *button = view.button(other);
            QCOMPARE(button->objectName(), QStringLiteral("mainBox.contextTab.") + rawValue(other));
            QCOMPARE(button->accessibleName(), title(other));
            QCOMPARE(button->property("accessibilityValue").toString(),
                other == tab ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
            QCOMPARE(button->property("accessibilitySelected").toBool(), other == tab);
        }
    }
}

void VaultInspectorTest::arrowKeysStepAndStopAtTheEnds()
{
    RailWindow view;
    QVERIFY(view.show());

    // At either end the key reaches the tab, is left for others and
    // changes nothing.
    view.button(ContextRailTab::vault)->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(view.strip()->focusedTab(), std::optional(ContextRailTab::vault));
    KeyArrivals atFirst(view.button(ContextRailTab::vault));
    QVERIFY(!pressArrow(Qt::Key_Left));
    // pressArrow() also returns false when nothing has focus. The arrival record tells the cases
    // apart: the key did reach the Vault tab and was passed on.
    QCOMPARE(atFirst.take(), QStringList{"Left passed on"});
    QCOMPARE(view.workbench.tab, ContextRailTab::vault);
    QCOMPARE(view.strip()->focusedTab(), std::optional(ContextRailTab::vault));

    view.strip()->selectTab(ContextRailTab::index);
    view.button(ContextRailTab::index)->setFocus(Qt::TabFocusReason);
    QVERIFY(pressArrow(Qt::Key_Right));
    QCOMPARE(view.workbench.tab, ContextRailTab::nearby);
    QCOMPARE(view.strip()->focusedTab(), std::optional(ContextRailTab::nearby));

    // Held down, the key repeats on to the last tab and stops there.
    for (int repeat = 0; repeat < 4; ++repeat)
        pressArrow(Qt::Key_Right, true);
    // A repeat that arrives on the last tab is refused, so the loop does not check results; what
    // counts is that the strip ends on Bib and does not wrap to Vault.
    QCOMPARE(view.workbench.tab, ContextRailTab::bib);
    QCOMPARE(view.strip()->focusedTab(), std::optional(ContextRailTab::bib));
    KeyArrivals atLast(view.button(ContextRailTab::bib));
    QVERIFY(!pressArrow(Qt::Key_Right));
    QCOMPARE(atLast.take(), QStringList{"Right passed on"});
    QCOMPARE(view.workbench.tab, ContextRailTab::bib);

    QVERIFY(pressArrow(Qt::Key_Left));
    QCOMPARE(view.workbench.tab, ContextRailTab::pin);
}

void VaultInspectorTest::vaultRowClickMovesToNearby()
{
    RailWindow view;
    const ZettelCard one = placedCard(QStringLiteral("1"), QStringLiteral("One"));
    view.workbench.snapshot.index = indexWith({one, placedCard(QStringLiteral("2"), QStringLiteral("Two"))});
    view.workbench.render();
    QVERIFY(view.show());

    auto *row = findByIdentifier<GlobalVaultRow>(view.inspector, QStringLiteral("mainBox.vault.1"));
    QVERIFY(row);
    // The click replaces the Vault rail while the row's own click runs.
    QTest::mouseClick(row, Qt::LeftButton);
    // One click makes one write. The setter looks the id up in the index, moves the tab to Nearby
    // and renders, which replaces the rail; the row may be gone by now and is not used again.
    QCOMPARE(view.workbench.placedSelections, QList<std::optional<QString>>{one.id});
    QCOMPARE(view.workbench.tab, ContextRailTab::nearby);
    QCOMPARE(view.inspector->railKind(), ContextRailKind::neighborhood);
    QCOMPARE(view.inspector->property("accessibilityValue").toString(), QStringLiteral("nearby"));
}

#ifdef SARVINEL_SCREENSHOT_TOOL
void VaultInspectorTest::screenshots()
{
    RailWindow view;
    ZettelCard recent = placedCard(QStringLiteral("4a1"), QStringLiteral("Memory needs structure"),
        QStringLiteral("Cards that link to each other become a second memory.\nMore below."));
    recent.metadata.insert(QStringLiteral("updated"), QStringLiteral("2026-12-01T10:00:00Z"));
    ZettelCard hubCard = hub(placedCard(QStringLiteral("12"), QStringLiteral("Index cards as a method"),
        QStringLiteral("See [[4a1]] and [[1]].")));
    // The hub row counts references.cardLinks, so the two links named in the body are entered here
    // as well.
    for (const QString &target : {QStringLiteral("4a1"), QStringLiteral("1")})
        hubCard.references.cardLinks.append(CardLinkReference{target, std::nullopt, "[[" + target + "]]", 1});
    view.workbench.snapshot.index = indexWith({placedCard(QStringLiteral("1"), QStringLiteral("Knowledge work")),
        placedCard(QStringLiteral("4"), QStringLiteral("Memory and its aids")), recent, hubCard,
        placedCard(QStringLiteral("4a"), QStringLiteral("Remembering by place"))});
    view.workbench.render();
    QVERIFY(view.show());
    screenshot(view.inspector, QStringLiteral("rail-vault"));
    // No card has been selected, so Nearby shows its unavailable rail.
    view.strip()->selectTab(ContextRailTab::nearby);
    screenshot(view.inspector, QStringLiteral("rail-nearby-unavailable"));
}
#endif

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(VaultInspectorTest)
#include "tst_vault_inspector.moc"
