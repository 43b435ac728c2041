/*
 * Drives the map window, its workspace view and its canvas with clicks, keys, toolbar actions and
 * accessibility calls, then checks the focused card, the folders loaded and the view on show. A
 * test makes a session first, mostly over a loader that serves one fixed box of cards, and then a
 * window or a bare workspace view on it. The vault reaches the session through that loader,
 * started from the window, or is published to it directly; the views follow the session either
 * way. They hold on to the session, so it has to be declared before them and destroyed after them.
 */
#include "map/MapTestVault.h"
#include "map/VaultMapCanvasScene.h"
#include "map/views/VaultMapCanvasView.h"
#include "map/views/VaultMapWindowView.h"
#include "map/views/VaultMapWorkspaceView.h"
#include "support/KeyArrivals.h"
#include "support/MouseArrivals.h"
#include "support/ViewScreenshots.h"
#include "vault/VaultSession.h"
#include "ui/VaultPlaceholderViews.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QPushButton>
#include <QToolBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// A loader that serves the test box for every folder and records the
// folders it was asked for.
struct RecordingLoader {
    // Shared, because many tests call loader() on a temporary: the returned function keeps the
    // list alive, and a test that holds on to the struct reads the same list the function writes.
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();

    // The folder is recorded but not looked at, so a load succeeds even for a made-up path such as
    // /launch/vault. A test of a failing load needs another loader.
    VaultMapSession::Loader loader() const
    {
        return [asked = asked](const QString &url) {
            asked->append(url);
            VaultIndex index = mapTestIndex();
            // Built while the index still holds its cards: the return below moves the index into
            // the result.
            VaultMapDisplayModel model = buildVaultMapDisplayModel(index.cards());
            return VaultMapVaultLoad{std::move(index), std::move(model), std::nullopt};
        };
    }
};

// The application's vault source over the test settings, with a folder
// dialog that answers `chosen` (none: cancelled).
SecondaryWindowVaultSource vaultSource(const std::optional<QString> &launchVault,
    std::shared_ptr<std::optional<QString>> chosen = std::make_shared<std::optional<QString>>())
{
    // The answer is read when the dialog is asked for, not when the source is built, so a test can
    // change it between two clicks.
    return rememberingVaultSource(launchVault, [chosen](QWidget *) { return *chosen; });
}

// Goes past the loader, so nothing is added to its list of folders. The last part of the path is
// the vault name the canvas is expected to show.
void publishTestVault(VaultMapSession &session, const QList<QString> &pins = {})
{
    session.publishVault(QStringLiteral("/home/ann/Box of Cards"), mapTestIndex(), std::nullopt, pins);
}

// The position holds for the canvas's present transform only. Once the focus has moved, ask again
// before aiming the mouse.
QPointF viewPositionOf(const VaultMapCanvasView &canvas, const VaultMapDisplayNodeID &id)
{
    for (const VaultMapNodeRecord &record : vaultMapNodeRecords(canvas.input())) {
        if (record.node->id == id)
            return record.viewPoint;
    }
    // An id without a record gives the point (0, 0) and no failure here.
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() once at the start
// and init() before each test. A QVERIFY or QCOMPARE that fails returns from its function, so the
// later steps of that test are skipped.
class MapWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void placeholderUntilAVaultIsShown();
    void showingTheWindowLoadsTheLaunchVaultElseTheRemembered();
    void openVaultLoadsTheChosenFolderAndRemembersIt();
    void closingStartsTheNextShowingAfresh();
    void vaultThatCannotBeLoadedShowsWhy();
    void clickAndDragFocusWhereTheyEnd();
    void noPlacedCardsAndTheOpenCardCommand();
    void arrowKeysWalkTheTreeAndReturnOpensTheCard();
    void cardsAroundTheFocusAreAccessibleChildren();
    void toolbarFollowsTheState();
    void toolbarKeepsEveryButtonAtTheMinimumWidth();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

void MapWindowTest::initTestCase()
{
    // Done once, ahead of the first init(), so that the standard locations are already the test
    // ones when settings are first cleared.
    QStandardPaths::setTestModeEnabled(true);
}

void MapWindowTest::init()
{
    // Without this, a folder remembered by one test could be loaded by the next one that shows a
    // window without a launch vault.
    QSettings().clear();
}

void MapWindowTest::placeholderUntilAVaultIsShown()
{
    VaultMapSession session(RecordingLoader().loader());
    VaultMapWindowView window(vaultSource(std::nullopt), session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vault Map"));
    QVERIFY(window.minimumSize().width() >= 760 && window.minimumSize().height() >= 760);
    QVERIFY(window.emptyVaultView()->isVisible());
    QCOMPARE(window.emptyVaultView()->title(), QStringLiteral("No Vault Open"));
    // The workspace view does not exist before there is a vault, so callers have to expect null
    // here.
    QVERIFY(!window.workspaceView());

    publishTestVault(session);
    // Checked without waiting: publishing has to create the workspace view before it returns.
    QVERIFY(window.workspaceView());
    QVERIFY(window.workspaceView()->isVisible());
    // The new workspace starts with the published model, on the origin.
    QCOMPARE(window.workspaceView()->canvas()->input().model.nodes.size(), 9);
    QCOMPARE(window.workspaceView()->canvas()->input().vaultName, QStringLiteral("Box of Cards"));
}

void MapWindowTest::showingTheWindowLoadsTheLaunchVaultElseTheRemembered()
{
    QTemporaryDir remembered;
    // Remembered for all three blocks below. The first shows that a launch vault goes before it,
    // the second that it is used when there is none.
    rememberVaultFolder(remembered.path());
    {
        RecordingLoader loader;
        VaultMapSession session(loader.loader());
        VaultMapWindowView window(vaultSource(QStringLiteral("/launch/vault")), session);
        window.show();
        // The load may end after show() has returned, so this waits for the workspace instead of
        // checking once.
        QTRY_VERIFY(window.workspaceView());
        // Comparing the whole list also proves that there was a single load and that the
        // remembered folder was not tried as well.
        QCOMPARE(*loader.asked, QStringList{QStringLiteral("/launch/vault")});
    }
    {
        RecordingLoader loader;
        VaultMapSession session(loader.loader());
        VaultMapWindowView window(vaultSource(std::nullopt), session);
        window.show();
        QTRY_VERIFY(window.workspaceView());
        QCOMPARE(*loader.asked, QStringList{remembered.path()});
    }
    {
        // A vault the session already shows is joined, not loaded again.
        RecordingLoader loader;
        VaultMapSession session(loader.loader());
        publishTestVault(session);
        VaultMapWindowView window(vaultSource(std::nullopt), session);
        window.show();
        QVERIFY(window.workspaceView()->isVisible());
        // Gives a load that was put off to the event loop time to start. Checked at once, the list
        // would be empty even if a load were on its way.
        QTest::qWait(20);
        QVERIFY(loader.asked->isEmpty());
    }
}

void MapWindowTest::openVaultLoadsTheChosenFolderAndRemembersIt()
{
    QTemporaryDir chosen;
    RecordingLoader loader;
    VaultMapSession session(loader.loader());
    // Holds no folder yet, so the first click below gets the answer of a cancelled dialog.
    auto chosenFolder = std::make_shared<std::optional<QString>>();
    VaultMapWindowView window(vaultSource(std::nullopt, chosenFolder), session);
    window.show();
    window.emptyVaultView()->actionButton()->click();
    QTest::qWait(20);
    QVERIFY(loader.asked->isEmpty());
    // Cancelling must leave the settings alone too, not only skip the load.
    QVERIFY(!restoreRememberedVault());

    *chosenFolder = chosen.path();
    window.emptyVaultView()->actionButton()->click();
    QTRY_VERIFY(window.workspaceView());
    QCOMPARE(*loader.asked, QStringList{chosen.path()});
    QCOMPARE(restoreRememberedVault(), std::optional<QString>(chosen.path()));
}

void MapWindowTest::closingStartsTheNextShowingAfresh()
{
    VaultMapSession session(RecordingLoader().loader());
    publishTestVault(session);
    // Requested before any window exists: the session keeps the request and the workspace picks it
    // up when it is made.
    session.requestFocus(mapNode(QStringLiteral("2")));
    VaultMapWindowView window(vaultSource(std::nullopt), session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Belongs to the workspace of this showing. After the window is closed and shown again, the
    // test asks the window for the workspace anew and no longer uses this pointer.
    VaultMapWorkspace *workspace = &window.workspaceView()->workspace();
    QCOMPARE(workspace->focusedNodeID(), mapNode(QStringLiteral("2")));
    // Moves off card 2, so that finding card 2 in focus after reopening can only come from the
    // request and not from a focus that was kept.
    workspace->goHome();
    QCOMPARE(workspace->focusedNodeID(), VaultMapDisplayNodeID::origin());

    window.close();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A fresh workspace applies the latest request again.
    QCOMPARE(window.workspaceView()->workspace().focusedNodeID(), mapNode(QStringLiteral("2")));
}

void MapWindowTest::vaultThatCannotBeLoadedShowsWhy()
{
    // The window's own load of a folder that is not there.
    QTemporaryDir parent;
    const QString missing = parent.path() + QStringLiteral("/Missing");
    // Made without the recording loader, which would serve cards even for a missing folder.
    VaultMapSession session;
    VaultMapWindowView window(vaultSource(missing), session);
    window.show();
    QTRY_VERIFY(window.loadErrorView()->isVisible());
    QCOMPARE(window.loadErrorView()->title(), QStringLiteral("Vault Not Loaded"));
    QVERIFY(window.loadErrorView()->description().contains(missing));
    // A first load that fails creates no workspace view at all, unlike the failure further down,
    // which comes after a vault was shown.
    QCOMPARE(window.workspaceView(), nullptr);

    // A vault the main window publishes shows; a failed load it publishes
    // afterwards says why instead of showing a map without cards.
    publishTestVault(session);
    QTRY_VERIFY(window.workspaceView() && window.workspaceView()->isVisible());
    session.publishVault(QStringLiteral("/home/ann/Gone"), VaultIndex::empty(), std::nullopt, {},
        QStringLiteral("The vault could not be read."));
    QTRY_VERIFY(window.loadErrorView()->isVisible());
    QCOMPARE(window.loadErrorView()->description(), QStringLiteral("The vault could not be read."));
    // The view from the earlier vault still exists and is only hidden, so a workspace view that is
    // not null does not mean that a map is on show.
    QVERIFY(!window.workspaceView()->isVisible());
}

void MapWindowTest::clickAndDragFocusWhereTheyEnd()
{
    VaultMapSession session(RecordingLoader().loader());
    publishTestVault(session);
    VaultMapWorkspaceView view(session);
    view.resize(800, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    VaultMapCanvasView *canvas = view.canvas();
    VaultMapWorkspace &workspace = view.workspace();

    const QPointF two = viewPositionOf(*canvas, mapNode(QStringLiteral("2")));
    // Aims 4 pixels right and 3 down, about 5 pixels from the card's centre, so a press near a
    // node has to count as one on it.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, (two + QPointF(4, 3)).toPoint());
    QCOMPARE(workspace.focusedNodeID(), mapNode(QStringLiteral("2")));
    QVERIFY(workspace.focusMotion());
    // The glide runs on a clock and may end between the line above and this one; the second half
    // lets that case pass.
    QVERIFY(canvas->input().isMoving || !workspace.focusMotion());
    // The glide ends on the transform that centres the card.
    QTRY_VERIFY(!workspace.focusMotion());
    // Compared only after the glide is over, since the canvas shows transforms on the way until
    // then.
    QCOMPARE(canvas->input().transform, workspace.settledTransform());
    QVERIFY(!canvas->input().isMoving);
    // The centre is taken from a QRectF because QRect works in whole pixels and ends one short:
    // for a width of 800 from 0 it gives 399, not 400.
    QCOMPARE(viewPositionOf(*canvas, mapNode(QStringLiteral("2"))), QRectF(canvas->rect()).center());

    // Pressed on one node, released on another: the second is focused.
    const QPoint pressed = viewPositionOf(*canvas, mapNode(QStringLiteral("2"))).toPoint();
    // Both points are worked out after the glide, as the first click changed the transform and
    // moved the nodes.
    const QPoint released = viewPositionOf(*canvas, mapNode(QStringLiteral("2a"))).toPoint();
    // Each take() is expected to return only what came since the one before, which is why the same
    // two entries are compared again after the click in the corner.
    MouseArrivals arrivals(canvas);
    QTest::mousePress(canvas, Qt::LeftButton, {}, pressed);
    QTest::mouseMove(canvas, released);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, released);
    QCOMPARE(arrivals.take(), (QStringList{"press", "release"}));
    QCOMPARE(workspace.focusedNodeID(), mapNode(QStringLiteral("2a")));

    // Outside the disk's square nothing happens.
    const VaultMapDisplayNodeID before = workspace.focusedNodeID();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(arrivals.take(), (QStringList{"press", "release"}));
    QCOMPARE(workspace.focusedNodeID(), before);
}

void MapWindowTest::noPlacedCardsAndTheOpenCardCommand()
{
    VaultMapSession session(RecordingLoader().loader());
    // An empty index with no error text still counts as a vault: the workspace shows, with a
    // placeholder in place of the map.
    session.publishVault(QStringLiteral("/empty"), VaultIndex::empty(), std::nullopt, {});
    VaultMapWorkspaceView view(session);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *placeholder = view.findChild<QWidget *>(QStringLiteral("vaultMap.noPlacedZettels"));
    QVERIFY(placeholder && placeholder->isVisible());
    QVERIFY(view.findChild<QToolBar *>()->isVisible());
    QVERIFY(!view.openCardAction()->isEnabled());

    publishTestVault(session);
    QVERIFY(view.canvas()->isVisible());
    QSignalSpy opened(&session, &VaultMapSession::openNodeRequested);
    view.workspace().focusNode(mapNode(QStringLiteral("1a")));
    QVERIFY(view.openCardAction()->isEnabled());
    // Qt passes a shortcut on only in the active window, and the next line relies on Ctrl+Return
    // being one.
    view.activateWindow();
    QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
    view.openCardAction()->trigger();
    // One signal from the keys and one from the action; a shortcut handled twice would make it
    // three.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(0).at(0).value<VaultMapNodeID>(), VaultMapNodeID::placed(placedCard(QStringLiteral("1a")).id));
}

void MapWindowTest::arrowKeysWalkTheTreeAndReturnOpensTheCard()
{
    VaultMapSession session(RecordingLoader().loader());
    publishTestVault(session);
    VaultMapWorkspaceView view(session);
    // Without a glide, the focus and the canvas are settled as soon as a key is handled, so each
    // step can be compared at once.
    view.workspace().setReduceMotion(true);
    view.resize(800, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    VaultMapCanvasView *canvas = view.canvas();
    QCOMPARE(canvas->focusPolicy(), Qt::StrongFocus);
    QSignalSpy opened(&session, &VaultMapSession::openNodeRequested);

    // From the origin: first child, next sibling, its child; Left climbs.
    // Each key reaches the map and stays there, those that go nowhere too.
    const QList<std::pair<Qt::Key, QString>> walk{{Qt::Key_Return, QString()}, {Qt::Key_Left, QString()},
        {Qt::Key_Up, QString()}, {Qt::Key_Right, "1"}, {Qt::Key_Down, "2"}, {Qt::Key_Down, "3"},
        {Qt::Key_Down, "3"}, {Qt::Key_Up, "2"}, {Qt::Key_Right, "2a"}, {Qt::Key_Right, "2a"},
        {Qt::Key_Left, "2"}};
    // The walk covers the dead ends as well: Return, Left and Up do nothing at the origin, Down
    // stays on 3, which has no next sibling, and Right stays on 2a, which has no child.
    KeyArrivals arrivals(canvas);
    for (const auto &[key, address] : walk) {
        QTest::keyClick(canvas, key);
        QCOMPARE(view.workspace().focusedNodeID(),
            address.isEmpty() ? VaultMapDisplayNodeID::origin() : mapNode(address));
        QCOMPARE(arrivals.take(), QStringList{QKeySequence(key).toString() + QStringLiteral(" kept")});
    }
    // Return at the origin opened nothing; on a card it opens that card.
    QCOMPARE(opened.size(), 0);
    // The keypad's Enter is a different key from Return and has to open the card too. The walk
    // ended on 2, so that is the card expected.
    QTest::keyClick(canvas, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).value<VaultMapNodeID>(), VaultMapNodeID::placed(placedCard(QStringLiteral("2")).id));
    QCOMPARE(canvas->accessibleDescription(), QStringLiteral("Focused card: 2 Reading"));
}

void MapWindowTest::cardsAroundTheFocusAreAccessibleChildren()
{
    VaultMapSession session(RecordingLoader().loader());
    publishTestVault(session);
    VaultMapWorkspaceView view(session);
    view.workspace().setReduceMotion(true);
    view.resize(800, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.workspace().focusNode(mapNode(QStringLiteral("1a")));
    QAccessibleInterface *map = QAccessible::queryAccessibleInterface(view.canvas());
    QCOMPARE(map->role(), QAccessible::Canvas);
    // Reads the children afresh on each call, because the list changes with the focus.
    const auto names = [map] {
        QStringList shown;
        for (int index = 0; index < map->childCount(); ++index)
            shown.append(map->child(index)->text(QAccessible::Name));
        return shown;
    };
    // The focused card, its parent, its children.
    QCOMPARE(names(), QStringList({"1a Notes on structure", "1 Index of topics", "1a1 Trees", "1a2 Graphs"}));
    // Third in the order just checked, focused card, parent, then children: index 2 is 1a1.
    QAccessibleInterface *trees = map->child(2);
    QVERIFY(map->child(0)->state().selected);
    QCOMPARE(map->indexOfChild(trees), 2);
    // Accessible rectangles are in screen coordinates, so the canvas's own rectangle has to be
    // mapped to the screen before the two can be compared.
    QVERIFY(QRect(view.canvas()->mapToGlobal(QPoint(0, 0)), view.canvas()->size()).contains(trees->rect()));

    // Pressing a card focuses it, as a click does.
    trees->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(view.workspace().focusedNodeID(), mapNode(QStringLiteral("1a1")));
    // 1a1 has no children, so only the card and its parent are left, and its sibling 1a2 is gone.
    QCOMPARE(names(), QStringList({"1a1 Trees", "1a Notes on structure"}));
}

void MapWindowTest::toolbarFollowsTheState()
{
    VaultMapSession session(RecordingLoader().loader());
    publishTestVault(session);
    VaultMapWorkspaceView view(session);
    view.show();
    // Puts what a toolbar action tells the user into one string: enabled, checked, tool tip and
    // spoken value, as in "on|checked|Return links to the focused card|Locked".
    const auto state = [](QAction *action) {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(action->isEnabled() ? "on" : "off", action->isChecked() ? "checked" : "-", action->toolTip(),
                action->property("accessibilityValue").toString());
    };
    QCOMPARE(state(view.inboundLinksAction()), QStringLiteral("on|-|Show links pointing to this card|Hidden"));
    QCOMPARE(state(view.lockLinksAction()),
        QStringLiteral("off|-|Keep showing links for the current card while navigating|Unlocked"));
    QCOMPARE(state(view.linksBetweenPinsAction()),
        QStringLiteral("off|-|Show explicit links between pinned cards|Hidden"));

    // The order counts, since triggering a disabled action does nothing: the lock needs links on
    // show first, and the links between pins need the pins.
    view.inboundLinksAction()->trigger();
    view.lockLinksAction()->trigger();
    view.pinnedCardsAction()->trigger();
    view.linksBetweenPinsAction()->trigger();
    QCOMPARE(state(view.inboundLinksAction()), QStringLiteral("on|checked|Hide links pointing to this card|Shown"));
    QCOMPARE(state(view.lockLinksAction()), QStringLiteral("on|checked|Return links to the focused card|Locked"));
    QCOMPARE(state(view.linksBetweenPinsAction()),
        QStringLiteral("on|checked|Hide explicit links between pinned cards|Shown"));
    auto *lockButton = view.findChild<QWidget *>(QStringLiteral("vaultMap.lockLinks.button"));
    QVERIFY(lockButton);
    QCOMPARE(lockButton->accessibleName(), QStringLiteral("Lock Links"));

    // Hiding the last overlay releases the lock and disables it; hiding pins
    // turns their links off.
    view.inboundLinksAction()->trigger();
    // The inbound links were the only overlay switched on, so the trigger above already hid the
    // last one; this one hides the pins.
    view.pinnedCardsAction()->trigger();
    QCOMPARE(state(view.lockLinksAction()),
        QStringLiteral("off|-|Keep showing links for the current card while navigating|Unlocked"));
    QCOMPARE(state(view.linksBetweenPinsAction()),
        QStringLiteral("off|-|Show explicit links between pinned cards|Hidden"));
    QCOMPARE(view.findChild<QWidget *>(QStringLiteral("vaultMap.home.button"))->accessibleDescription(),
        QStringLiteral("Return to the Folgezettel origin"));
}

// With a larger font the titled buttons outgrew the window's minimum width
// and the last ones went into the toolbar's overflow menu.
void MapWindowTest::toolbarKeepsEveryButtonAtTheMinimumWidth()
{
    VaultMapSession session(RecordingLoader().loader());
    publishTestVault(session);
    VaultMapWorkspaceView view(session);
    // Wide enough for the titles at the normal font size, so that the later change to icons can be
    // seen as a change.
    view.resize(1400, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *toolbar = view.findChild<QToolBar *>(QStringLiteral("vaultMap.toolbar"));
    QVERIFY(toolbar);
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    QFont larger = view.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.6);
    view.setFont(larger);
    view.resize(760, 700);
    // Also proves that the titled buttons do not hold the view wider than 760, as their minimum
    // width would if the toolbar passed it on.
    QTRY_COMPARE(view.width(), 760);
    QTRY_COMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Lets waiting layout events run, so that the loop reads the final places of the buttons and
    // not those from before the style changed.
    QCoreApplication::processEvents();
    for (QAction *action : toolbar->actions()) {
        QWidget *button = toolbar->widgetForAction(action);
        // A button moved to the overflow menu is hidden and fails here. right() is the last pixel
        // inside the button, so one at 720 that is 40 wide ends at 759 and just fits a toolbar of
        // 760.
        QVERIFY2(button && button->isVisible() && button->geometry().right() < toolbar->width(),
            qPrintable(action->text()));
        // With icons only, the tool tip is where a sighted user finds the button's name.
        QCOMPARE(action->toolTip().isEmpty(), false);
        // Reached by Tab.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }

    // The larger font stays set, so the titles have to come back because of the width alone.
    view.resize(1400, 700);
    QTRY_COMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

#ifdef SARVINEL_SCREENSHOT_TOOL
void MapWindowTest::screenshots()
{
    VaultMapSession session(RecordingLoader().loader());
    publishTestVault(session, {placedCard(QStringLiteral("2")).id, placedCard(QStringLiteral("1a")).id,
                                  placedCard(QStringLiteral("3")).id});
    VaultMapWindowView window(vaultSource(std::nullopt), session);
    window.resize(900, 860);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    VaultMapWorkspaceView *view = window.workspaceView();
    // Keeps a picture from being taken in the middle of a glide.
    view->workspace().setReduceMotion(true);
    screenshot(&window, QStringLiteral("vault-map-origin"));

    view->workspace().focusNode(mapNode(QStringLiteral("1a")));
    view->workspace().setShowsOutboundLinks(true);
    view->workspace().setShowsInboundLinks(true);
    view->workspace().setShowsPinnedCards(true);
    view->workspace().setShowsPinnedCardLinks(true);
    screenshot(&window, QStringLiteral("vault-map-overlays"));

    // This session is a child of the first window, which is declared before this one and destroyed
    // after it, so the session outlives the view on it. With no launch vault and nothing
    // remembered, the window stays on its placeholder.
    VaultMapWindowView empty(vaultSource(std::nullopt), *new VaultMapSession(RecordingLoader().loader(), &window));
    empty.resize(800, 800);
    empty.show();
    screenshot(&empty, QStringLiteral("vault-map-no-vault"));
}
#endif

// Supplies main() with an application object. The include after it is needed because a class with
// Q_OBJECT is defined in a source file, and its generated code must see that definition.
QTEST_MAIN(MapWindowTest)
#include "tst_window.moc"
