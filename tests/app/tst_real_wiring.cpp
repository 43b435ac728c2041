// The views' widget tests hand each view closures of their own, so an input
// the real window leaves empty passes all of them. These tests build the
// real windows and check their wiring: every action input the workbench
// hands its views is set, and clicks on the real controls reach the
// workbench.

#include "platform/BackgroundWorkPool.h"
#include "app/CardWorkSurfaceAssembly.h"
#include "app/ContextRailWiring.h"
#include "app/MainBoxAssembly.h"
#include "app/WorkbenchWindow.h"
#include "assembly/WritingAssemblySession.h"
#include "workbench/WritingAssemblyPanels.h"
#include "assembly/views/WritingAssemblyWindow.h"
#include "map/VaultMapSession.h"
#include "map/views/VaultMapWindowView.h"
#include "mainbox/MainBoxResultDelegate.h"
#include "mainbox/MainBoxResultModel.h"
#include "mainbox/MainBoxWorkspaceView.h"
#include "rail/ContextRailTabStrip.h"
#include "rail/VaultInspector.h"
#include "support/AggregateFields.h"
#include "support/FakeDesktop.h"
#include "support/TestFiles.h"
#include "support/TestWorkbench.h"
#include "support/ViewScreenshots.h"
#include "ui/FocusRingOverlay.h"
#include "ui/Identifiers.h"
#include "workbench/FocusTarget.h"
#include "workbench/PinCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <functional>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

const QByteArray bibliography = "@book{doe2020,\n  title = {Cards and Boxes},\n  author = {Doe, Jane},\n"
                                "  year = {2020},\n  doi = {10.1000/cards},\n  url = {https://example.org/cards},\n"
                                "  file = {paper.pdf}\n}\n"
                                "@book{roe2021,\n  title = {Drafts},\n  author = {Roe, Ann},\n  year = {2021}\n}\n"
                                "@book{poe2022,\n  title = {Notes},\n  author = {Poe, Max},\n  year = {2022}\n}\n";

const QByteArray pendingNote = ":ZETTEL:\n:id: P1\n:type: lit-pending\n:pending-source-id: S1\n:title: Draft\n"
                               ":created: 2026-01-01T00:00:00Z\n:source-status: pending-bibliography\n:END:\n\n"
                               "# Draft\n\nMy notes";

QByteArray pendingManifest()
{
    QJsonObject source;
    for (const char *key : {"status", "sourceKind", "title", "author", "year", "publisher", "place", "edition",
             "containerTitle", "journalTitle", "volume", "issue", "pages", "isbn", "doi", "capturedText", "created",
             "updated"})
        source.insert(QLatin1String(key), QStringLiteral("x"));
    source.insert(QStringLiteral("id"), QStringLiteral("S1"));
    source.insert(QStringLiteral("temporaryBibKey"), QStringLiteral("draft2020"));
    source.insert(QStringLiteral("noteFileName"), QStringLiteral("pending--draft.md"));
    const QJsonObject manifest{{"version", 1}, {"updated", "2026-01-01T00:00:00Z"}, {"sources", QJsonArray{source}}};
    return QJsonDocument(manifest).toJson();
}

// The real workbench window over a vault of two placed cards, an inbox
// card, a literature note, a pending literature note and a bibliography,
// with a recording desktop so that nothing is opened for real.
struct RealWindow {
    QTemporaryDir dir;
    std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::unique_ptr<WorkbenchWindow> window;

    RealWindow()
    {
        QMap<QString, QByteArray> files = TestWorkbench::defaultFiles();
        files.insert(QStringLiteral("cards/pending--draft.md"), pendingNote);
        files.insert(QStringLiteral("bibliography-import/manifest.json"), pendingManifest());
        files.insert(QStringLiteral("bibliography/bibliography.bib"), bibliography);
        files.insert(QStringLiteral("bibliography/paper.pdf"), "%PDF-1.4\n");
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            write(path(it.key()), it.value());
        window = std::make_unique<WorkbenchWindow>(dir.path());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        workbench().setDesktop(panels, opener);
        QSignalSpy applied(&workbench(), &Workbench::vaultLoadApplied);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(applied.wait(10000));
    }

    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    Workbench &workbench() { return window->workbench(); }
    WorkbenchState &state() { return workbench().state(); }
    VaultInspector *rail() const
    {
        return findByIdentifier<VaultInspector>(window.get(), QStringLiteral("mainBox.contextRail"));
    }
    void showTab(ContextRailTab tab) { QTest::mouseClick(rail()->tabStrip()->tabButton(tab), Qt::LeftButton); }
    template <typename T = QWidget>
    T *waitFor(const QString &identifier)
    {
        T *found = nullptr;
        [&] { QTRY_VERIFY((found = findByIdentifier<T>(window.get(), identifier))); }();
        return found;
    }
    // Command workers done, and the refresh after them applied.
    void settle()
    {
        for (int round = 0; round < 4; ++round) {
            workbench().commandFrame().waitForCommandWorkers();
            backgroundWorkPool()->waitForDone();
            QTest::qWait(20);
        }
    }
};

// --- Unset action inputs --------------------------------------------------

template <typename T>
struct IsAction : std::false_type {};
template <typename... Arguments>
struct IsAction<Action<Arguments...>> : std::true_type {};

template <typename T>
struct IsFunction : std::false_type {};
template <typename Signature>
struct IsFunction<std::function<Signature>> : std::true_type {};

template <typename T>
QString typeName()
{
    // "QString typeName() [with T = …]"
    const QString signature = QString::fromLatin1(__PRETTY_FUNCTION__);
    const qsizetype start = signature.indexOf(QLatin1String("T = ")) + 4;
    return signature.mid(start, signature.lastIndexOf(u']') - start);
}

// Walks a struct of view inputs, and every struct inside it, and names each
// action, closure and binding accessor that is left empty.
class UnsetInputFinder {
public:
    QStringList unset;

    template <typename T>
    void walk(const T &inputs, const QString &path)
    {
        int position = 0;
        forEachAggregateField(inputs, [&](const auto &field) { visit(field, path + u'.' + QString::number(position++)); });
    }

private:
    template <typename Field>
    void visit(const Field &field, const QString &path)
    {
        if constexpr (IsAction<Field>::value || IsFunction<Field>::value) {
            if (!field)
                unset.append(path + QStringLiteral(" (") + typeName<Field>() + u')');
        } else if constexpr (isWalkableAggregate<Field>) {
            walk(field, path);
        }
    }
};

// The buttons and actions of a window that nothing listens to: a click on
// such a control does nothing at all.
QStringList deadControls(const QWidget *window)
{
    // `receivers` is protected; a pointer to the member reaches it.
    struct Peek : QObject {
        using QObject::receivers;
    };
    const auto receivers = &Peek::receivers;
    const auto listened = [receivers](const QObject *object, std::initializer_list<const char *> signalNames) {
        int count = 0;
        for (const char *name : signalNames)
            count += (object->*receivers)(name);
        return count > 0;
    };
    const auto describe = [](const QObject *object, const QString &text) {
        return QString::fromLatin1(object->metaObject()->className()) + u' '
            + (object->objectName().isEmpty() ? u'"' + text + u'"' : object->objectName());
    };
    QStringList dead;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Qt's own parts (scroll arrows, the toolbar's extension button).
        if (button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (const auto *tool = qobject_cast<const QToolButton *>(button); tool && (tool->menu() || tool->defaultAction()))
            continue;
        if (!listened(button, {SIGNAL(clicked(bool)), SIGNAL(clicked()), SIGNAL(pressed()), SIGNAL(released()),
                SIGNAL(toggled(bool))}))
            dead.append(describe(button, button->text()));
    }
    for (const QAction *action : window->findChildren<QAction *>()) {
        // A widget action only holds a widget, whose own controls are checked.
        if (action->isSeparator() || action->menu() || qobject_cast<const QWidgetAction *>(action)
            || action->objectName().startsWith(QLatin1String("qt_"))
            || action->objectName().startsWith(QLatin1String("_q_")))
            continue;
        if (!listened(action, {SIGNAL(triggered(bool)), SIGNAL(triggered()), SIGNAL(toggled(bool))}))
            dead.append(describe(action, action->text()));
    }
    return dead;
}

} // namespace

class RealWiringTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void everyViewInputOfTheWorkbenchIsSet();
    void noControlOfTheThreeWindowsIsDead();
    void resultRowPinButtonPinsAsPinCardDoes();
    void pinTabRowActionsReachTheWorkbench();
    void bibTabSourceActionsReachTheWorkbench();
    void tabGoesThroughTheWindowInReadingOrder();
};

void RealWiringTest::everyViewInputOfTheWorkbenchIsSet()
{
    RealWindow real;
    // A placed card selected and the rail shown: every view has its inputs.
    real.state().setSelectedCardFieldItemID(CardFieldItem::ID::placed(real.path(QStringLiteral("cards/1--one.md"))));
    QCoreApplication::processEvents();

    UnsetInputFinder finder;
    finder.walk(mainBoxBrowserInputs(real.workbench()), QStringLiteral("MainBoxBrowserInputs"));
    finder.walk(vaultInspectorInputs(real.workbench()), QStringLiteral("VaultInspectorInputs"));
    finder.walk(cardWorkSurfaceInputs(real.workbench()), QStringLiteral("CardWorkSurfaceInputs"));
    QVERIFY2(finder.unset.isEmpty(), qPrintable(QStringLiteral("Left unset: ") + finder.unset.join(QStringLiteral(", "))));
}

void RealWiringTest::noControlOfTheThreeWindowsIsDead()
{
    RealWindow real;
    real.state().setSelectedCardFieldItemID(CardFieldItem::ID::placed(real.path(QStringLiteral("cards/1--one.md"))));
    for (const ContextRailTab tab : {ContextRailTab::vault, ContextRailTab::index, ContextRailTab::nearby,
             ContextRailTab::pin, ContextRailTab::bib}) {
        real.showTab(tab);
        QCoreApplication::processEvents();
        const QStringList dead = deadControls(real.window.get());
        QVERIFY2(dead.isEmpty(), qPrintable(QStringLiteral("Workbench: ") + dead.join(QStringLiteral(", "))));
    }

    // The two other windows over the same vault, with a card on the board
    // and the map shown.
    WritingAssemblySession assembly;
    assembly.setVault(real.dir.path(), real.state().vaultIndex());
    assembly.waitForPersistence();
    QCoreApplication::sendPostedEvents();
    assembly.addCardToPool(*real.state().vaultIndex().card(real.path(QStringLiteral("cards/1--one.md"))));
    WritingAssemblyWindow assemblyWindow(makeWritingAssemblyWindowParts(
                                             assembly, std::nullopt, std::make_unique<FileDialogWritingAssemblyPanels>()),
        assembly);
    assemblyWindow.show();
    QTRY_VERIFY(assemblyWindow.workspace());
    QVERIFY2(deadControls(&assemblyWindow).isEmpty(),
        qPrintable(QStringLiteral("Writing Assembly: ") + deadControls(&assemblyWindow).join(QStringLiteral(", "))));

    VaultMapSession map;
    map.publishVault(real.dir.path(), real.state().vaultIndex(), std::nullopt, {});
    VaultMapWindowView mapWindow(rememberingVaultSource(std::nullopt, chooseVaultMapFolder), map);
    mapWindow.show();
    QTRY_VERIFY(mapWindow.workspaceView());
    QVERIFY2(deadControls(&mapWindow).isEmpty(),
        qPrintable(QStringLiteral("Vault Map: ") + deadControls(&mapWindow).join(QStringLiteral(", "))));
}

void RealWiringTest::resultRowPinButtonPinsAsPinCardDoes()
{
    RealWindow real;
    const QString cardID = real.path(QStringLiteral("cards/1a--two.md"));
    real.state().setSelectedCardFieldItemID(CardFieldItem::ID::placed(cardID));
    auto *workspace = real.window->findChild<MainBoxWorkspaceView *>();
    QVERIFY(workspace);
    MainBoxResultTable *table = nullptr;
    QTRY_VERIFY(workspace->browser() && (table = workspace->browser()->resultTable()));
    const auto rowOf = [table] {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->model()->index(row).data(MainBoxResultModel::PinButtonIdentifierRole).toString()
                == QStringLiteral("mainBox.pinButton.1a"))
                return row;
        }
        return -1;
    };
    QTRY_VERIFY(rowOf() >= 0);
    const auto clickPin = [&] {
        const QRect row = table->view()->visualRect(table->model()->index(rowOf()));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, MainBoxResultDelegate::pinButtonRect(row).center());
    };

    clickPin();
    // As Pin Card: the state, the Pin tab and the vault's state file follow.
    QCOMPARE(real.state().pinnedCardIDs(), QList<QString>{cardID});
    real.showTab(ContextRailTab::pin);
    real.waitFor(QStringLiteral("mainBox.pin.item.1a"));
    real.workbench().pinCommands().waitForSaves();
    QVERIFY(contents(real.path(QStringLiteral(".duduradiduza/workbench-state.json"))).contains("UUID-TWO"));

    clickPin();
    QVERIFY(real.state().pinnedCardIDs().isEmpty());
    real.workbench().pinCommands().waitForSaves();
    QVERIFY(!contents(real.path(QStringLiteral(".duduradiduza/workbench-state.json"))).contains("UUID-TWO"));
}

void RealWiringTest::pinTabRowActionsReachTheWorkbench()
{
    RealWindow real;
    const QString pinnedID = real.path(QStringLiteral("cards/1a--two.md"));
    const QString targetID = real.path(QStringLiteral("cards/1--one.md"));
    real.state().setSelectedCardFieldItemID(CardFieldItem::ID::placed(pinnedID));
    real.workbench().pinCommands().togglePinForSelection();
    real.state().setSelectedCardFieldItemID(CardFieldItem::ID::placed(targetID));
    real.showTab(ContextRailTab::pin);

    // Each menu entry queues its text for the selected card's body.
    const auto insertion = [&real](const QString &entry) {
        auto *action = real.rail()->findChild<QAction *>(entry);
        if (!action)
            return QStringLiteral("no entry ") + entry;
        real.state().setPendingCardBodyInsertion(std::nullopt);
        action->trigger();
        const auto &pending = real.state().pendingCardBodyInsertion();
        return pending ? pending->text : QString();
    };
    real.waitFor(QStringLiteral("mainBox.pin.item.1a"));
    QVERIFY(insertion(QStringLiteral("mainBox.pin.insertReference.1a")).contains(QStringLiteral("1a")));
    QCOMPARE(insertion(QStringLiteral("mainBox.pin.insertLink.1a")),
        pinnedCardLinkText(*real.state().vaultIndex().card(pinnedID)));

    real.waitFor<QToolButton>(QStringLiteral("mainBox.pin.open.1a"))->click();
    QTRY_COMPARE(real.state().placedSelection(), std::optional(pinnedID));

    auto *unpin = real.rail()->findChild<QAction *>(QStringLiteral("mainBox.pin.unpin.1a"));
    QVERIFY(unpin);
    unpin->trigger();
    QTRY_VERIFY(real.state().pinnedCardIDs().isEmpty());
    real.workbench().pinCommands().waitForSaves();
}

void RealWiringTest::bibTabSourceActionsReachTheWorkbench()
{
    RealWindow real;
    const QString placedID = real.path(QStringLiteral("cards/1--one.md"));
    real.state().setSelectedCardFieldItemID(CardFieldItem::ID::placed(placedID));
    real.showTab(ContextRailTab::bib);

    // The entries of a source's menu, as the row's button opens it.
    const auto menuEntry = [&real](const QString &key, const QString &entry) -> QAction * {
        auto *button = real.waitFor<QToolButton>(QStringLiteral("mainBox.bib.actions.") + key);
        if (!button)
            return nullptr;
        button->click();
        QMenu *menu = nullptr;
        [&] { QTRY_VERIFY((menu = real.window->findChild<QMenu *>(QStringLiteral("mainBox.bib.actionsMenu.") + key))); }();
        if (!menu)
            return nullptr;
        QAction *found = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->objectName() == entry || action->text() == entry)
                found = action;
        }
        menu->close();
        return found;
    };
    // The rows follow a new selection on the next render.
    const auto trigger = [&](const QString &key, const QString &entry) {
        QAction *action = nullptr;
        QTRY_VERIFY2((action = menuEntry(key, entry)), qPrintable(QStringLiteral("no menu entry ") + entry));
        action->trigger();
    };

    // Citations go to the selected card's body.
    real.waitFor<QToolButton>(QStringLiteral("mainBox.bib.insert.doe2020"))->click();
    QVERIFY(real.state().pendingCardBodyInsertion());
    QVERIFY(real.state().pendingCardBodyInsertion()->text.contains(QStringLiteral("doe2020")));
    real.state().setPendingCardBodyInsertion(std::nullopt);
    trigger(QStringLiteral("doe2020"), QStringLiteral("mainBox.bib.insertLocator.doe2020"));
    QVERIFY(real.state().pendingCardBodyInsertion());

    // The source's addresses and its attachment go to the desktop.
    trigger(QStringLiteral("doe2020"), QStringLiteral("Open DOI"));
    trigger(QStringLiteral("doe2020"), QStringLiteral("Open URL"));
    trigger(QStringLiteral("doe2020"), QStringLiteral("Open paper.pdf"));
    trigger(QStringLiteral("doe2020"), QStringLiteral("Reveal paper.pdf in File Manager"));
    // The attachment is looked at off the main thread first.
    QTRY_COMPARE(real.opener->opened.size(), 3);
    QTRY_COMPARE(real.opener->revealed.size(), 1);
    QVERIFY2(!real.state().cardError(), qPrintable(real.state().cardError() ? real.state().cardError()->message : QString()));

    // A new literature note for the source is written and selected.
    trigger(QStringLiteral("doe2020"), QStringLiteral("mainBox.bib.literature.doe2020"));
    real.settle();
    QTRY_VERIFY(real.state().selectedLiteratureNote() && real.state().selectedLiteratureNote()->citekey == "doe2020");

    // Creating a note searches the tab for its source; each source below
    // is searched for as the user would.
    const auto search = [&real](const QString &key) {
        auto *field = real.waitFor<QLineEdit>(QStringLiteral("mainBox.bib.search"));
        field->selectAll();
        QTest::keyClicks(field, key);
        QTRY_COMPARE(real.state().bibQuery(), key);
    };
    search(QStringLiteral("roe2021"));

    // The selected inbox note is bound to a source.
    real.state().setSelectedCardFieldItemID(
        CardFieldItem::ID::unplaced(real.path(QStringLiteral("cards/20260101000000--inbox.md"))));
    trigger(QStringLiteral("roe2021"), QStringLiteral("mainBox.bib.bindInbox.roe2021"));
    real.settle();
    QTRY_VERIFY(real.state().selectedLiteratureNote() && real.state().selectedLiteratureNote()->citekey == "roe2021");

    // The selected pending note is reconciled with a source.
    real.state().setSelectedCardFieldItemID(
        CardFieldItem::ID::pendingLiterature(real.path(QStringLiteral("cards/pending--draft.md"))));
    search(QStringLiteral("poe2022"));
    trigger(QStringLiteral("poe2022"), QStringLiteral("mainBox.bib.reconcilePending.poe2022"));
    real.settle();
    QTRY_COMPARE(real.state().mainBoxFilterText(), QStringLiteral("l:poe2022"));
    QVERIFY2(!real.state().cardError(), qPrintable(real.state().cardError() ? real.state().cardError()->message : QString()));
}

namespace {

// The identifiers of the controls Tab visits from `start` until the focus
// comes back to it; in a card's text, where Tab types, Ctrl+Tab goes on.
// From the filter field and the result list Tab leads into the selected
// card's text, as those keys are specified. Each control is sent one Tab:
// one that leaves the focus where it was ends the walk, marked as lost.
QStringList tabChain(QWidget *start)
{
    QStringList chain;
    start->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 200; ++step) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || (step > 0 && focused == start))
            break;
        chain.append(focused->objectName());
        const bool typesTab = qobject_cast<QPlainTextEdit *>(focused);
        QTest::keyClick(focused, Qt::Key_Tab, typesTab ? Qt::ControlModifier : Qt::NoModifier);
        // The title commits on Tab and hands the focus to the text a turn
        // later, or several on a slow machine.
        QTest::qWait(20);
        if (!QTest::qWaitFor([focused] { return QApplication::focusWidget() != focused; }, 5000)) {
            chain.append(QStringLiteral("(Tab lost)"));
            break;
        }
    }
    return chain;
}

// Whether `chain` visits every one of `expected`, in that order.
bool visitsInOrder(const QStringList &chain, const QStringList &expected)
{
    qsizetype at = 0;
    for (const QString &identifier : expected) {
        at = chain.indexOf(identifier, at);
        if (at < 0)
            return false;
    }
    return true;
}

} // namespace

// Tab stopped at the card's text, and Qt's chain followed the order in
// which panes and rail tabs happened to be rebuilt, so the rail's controls
// came before its tab strip or not at all. From the text, Ctrl+Tab now goes
// on through the card's other controls to the rail's tab strip and then the
// shown tab, and every control of the rail is reached.
void RealWiringTest::tabGoesThroughTheWindowInReadingOrder()
{
    RealWindow real;
    auto *search = real.waitFor<QWidget>(QStringLiteral("mainBox.globalFilterField"));
    const QString one = real.path(QStringLiteral("cards/1--one.md"));
    const QStringList tabs{QStringLiteral("mainBox.contextTab.vault"), QStringLiteral("mainBox.contextTab.index"),
        QStringLiteral("mainBox.contextTab.nearby"), QStringLiteral("mainBox.contextTab.pin"),
        QStringLiteral("mainBox.contextTab.bib")};
    // The panes are rebuilt on later turns of the loop: a slow machine (or
    // a sanitizer build) needs more than a fixed pause before every control
    // to visit is shown. The walk then goes once.
    const auto check = [&](const QString &what, const QStringList &expected) {
        for (const QString &identifier : expected) {
            QTRY_VERIFY2_WITH_TIMEOUT(findByIdentifier<QWidget>(real.window.get(), identifier)
                    && findByIdentifier<QWidget>(real.window.get(), identifier)->isVisible(),
                qPrintable(what + QStringLiteral(": ") + identifier), 5000);
        }
        // The filter field's take of the keyboard as the window appeared is
        // repeated a moment later; a walk begun within that moment would
        // see its first Tab undone.
        FocusTarget::cancelAll();
        const QStringList chain = tabChain(search);
        QVERIFY2(visitsInOrder(chain, expected),
            qPrintable(what + QStringLiteral(": ") + chain.join(QStringLiteral(", "))));
    };

    // An inbox card with an anchor and Under This chosen: the placement.
    real.state().setSelectedItemID(
        CardFieldItem::ID::unplaced(real.path(QStringLiteral("cards/20260101000000--inbox.md"))));
    real.state().setSelectedPlacementAnchorID(one);
    real.state().setSelectedPlacementAction(MethodActionKind::continueThought);
    check(QStringLiteral("inbox card"),
        QStringList{QStringLiteral("mainBox.unplacedBody"), QStringLiteral("mainBox.unplaced.delete")}
            + tabs
            + QStringList{QStringLiteral("placement.anchorFinderMode.Suggestions"), QStringLiteral("method.under-this"),
                QStringLiteral("method.beside-this"), QStringLiteral("placement.confirm"),
                QStringLiteral("placement.rootID")});
    real.waitFor<QWidget>(QStringLiteral("method.under-this"))->setFocus(Qt::TabFocusReason);
    screenshot(real.window.get(), QStringLiteral("workbench-focus-placement"));

    // A placed card, pinned, on the Pin tab: its row's identity and buttons.
    real.state().setSelectedItemID(CardFieldItem::ID::placed(one));
    real.workbench().pinCommands().togglePinForSelection();
    real.showTab(ContextRailTab::pin);
    check(QStringLiteral("pin tab"),
        QStringList{QStringLiteral("mainBox.cardBody.1"), QStringLiteral("method.under-this")} + tabs
            + QStringList{QStringLiteral("mainBox.pin.item.1"), QStringLiteral("mainBox.pin.open.1"),
                QStringLiteral("mainBox.pin.actions.1")});
    // A row's identity shows the ring where the keyboard is, in a light and
    // a dark palette, and Space opens its preview as a click does.
    FocusRingOverlay::install();
    auto *identity = real.waitFor<QWidget>(QStringLiteral("mainBox.pin.item.1"));
    identity->setFocus(Qt::TabFocusReason);
    QCOMPARE(FocusRingOverlay::ringedWidget(), identity);
    screenshot(real.window.get(), QStringLiteral("workbench-focus-pin-row"));
    QTest::keyClick(identity, Qt::Key_Space);
    QVERIFY(real.waitFor<QWidget>(QStringLiteral("mainBox.pin.closePreview")));
    real.workbench().pinCommands().togglePinForSelection();
    real.workbench().pinCommands().waitForSaves();

    real.showTab(ContextRailTab::index);
    check(QStringLiteral("index tab"),
        tabs + QStringList{QStringLiteral("index.letter.0"), QStringLiteral("index.termFilter"),
                   QStringLiteral("index.termDraft")});

    real.showTab(ContextRailTab::bib);
    check(QStringLiteral("bib tab"),
        tabs + QStringList{QStringLiteral("mainBox.bib.search"), QStringLiteral("mainBox.bib.insert.doe2020"),
                   QStringLiteral("mainBox.bib.actions.doe2020")});
}

QTEST_MAIN(RealWiringTest)
#include "tst_real_wiring.moc"
