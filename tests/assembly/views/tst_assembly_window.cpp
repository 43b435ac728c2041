/*
 * Drives the Writing Assembly window over a real session and temporary vault folders, with the
 * dialogs replaced by fakes whose answers a test sets beforehand. Window and test share one
 * session: a test acts through clicks, drags or session calls, then compares the session's state,
 * the widgets and in places the board file. Loads and saves run in the background, so
 * settleSession or a QTRY check has to stand between an action and a check that depends on its
 * result. Sessions are declared before the windows that use them and so outlive them.
 */
#include "assembly/views/WritingAssemblyWindow.h"

#include "assembly/WritingAssemblyPersistence.h"

#include "assembly/views/WritingAssemblyBoardListView.h"
#include "assembly/views/WritingAssemblyCanvasView.h"
#include "assembly/views/WritingAssemblyPoolCardView.h"
#include "assembly/views/WritingAssemblySaveFailureBar.h"
#include "assembly/views/WritingAssemblyWorkspaceView.h"
#include "AssemblyViewTesting.h"
#include "FakePanels.h"
#include "support/FileSizeLimit.h"
#include "support/ViewScreenshots.h"
#include "ui/Identifiers.h"
#include "support/TestFiles.h"
#include "platform/BackgroundWorkPool.h"
#include "vault/VaultSession.h"
#include "ui/VaultPlaceholderViews.h"

#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// The window's parts over fake panels, kept in `handle`.
WritingAssemblyWindowParts partsWithFakePanels(WritingAssemblySession &session,
    const std::optional<QString> &launchVault, FakePanels *&handle)
{
    auto panels = std::make_unique<FakePanels>();
    // The pointer has to be taken before the move below, which leaves `panels` empty. It does not
    // own the fake, so a test may use it only as long as the window built from these parts exists.
    handle = panels.get();
    return makeWritingAssemblyWindowParts(session, launchVault, std::move(panels));
}

// A mouse drag in screen positions, through the widgets under the points.
void dragWithMouse(QWidget *from, QPoint start, QWidget *window, QPoint endInWindow)
{
    // The press and what follows go straight to `from`, because in Qt the pressed widget keeps
    // receiving the mouse until the release, even when the pointer is over another widget.
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    const QPointF startGlobal = from->mapToGlobal(QPointF(start));
    const QPointF endGlobal = window->mapToGlobal(QPointF(endInWindow));
    // Four quarter steps. The last one, 4 / 4, lands exactly on the end point, so the drag has
    // seen that position before the button is released there.
    for (int step = 1; step <= 4; ++step) {
        const QPointF global = startGlobal + (endGlobal - startGlobal) * step / 4.0;
        // A move names no changed button but reports the left one as held; the release below does
        // the reverse. Code that looks at buttons() during a move would otherwise see no drag.
        QMouseEvent move(QEvent::MouseMove, from->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(from, &move);
    }
    // The local position is worked out from the global one again, as in the loop, so it stays
    // right even if `from` was moved during the drag.
    const QPointF local = from->mapFromGlobal(endGlobal);
    QMouseEvent release(QEvent::MouseButtonRelease, local, endGlobal, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(from, &release);
}

} // namespace

class AssemblyWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // QtTest calls this before each test function and each data row, so a setting stored by one
    // test cannot decide how the next one starts.
    void init() { QSettings().clear(); }
    void placeholderUntilAVaultOpens();
    void opensTheLaunchOrRememberedVault();
    void openPanelLoadsAndRemembers();
    void vaultSetWhileTheWindowLoadsOneStays_data();
    void vaultSetWhileTheWindowLoadsOneStays();
    void vaultThatCannotBeLoadedShowsWhyAndKeepsItsBoards();
    void failedSaveShowsAboveTheBoardsUntilASaveSucceeds();
    void dragsCardsBetweenPoolAndCanvas();
    void poolCardDroppedAfterARefreshIsPlaced_data();
    void poolCardDroppedAfterARefreshIsPlaced();
    void outlineToggleKeepsTheThreeColumnLayout();
    void boardOfADozenCards();
};

void AssemblyWindowTest::placeholderUntilAVaultOpens()
{
    WritingAssemblySession session;
    FakePanels *panels = nullptr;
    WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Writing Assembly"));
    QCOMPARE(window.minimumSize(), QSize(900, 720));
    QCOMPARE(window.workspace(), nullptr);
    // The open panel cancelled: the placeholder stays.
    auto *open = window.findChild<QPushButton *>();
    // The button is found by type alone, without a name, so the test counts on it being the first
    // push button in the window while the placeholder shows.
    QVERIFY(open);
    // vaultFolder was not set, so the fake returns no folder, which stands for a cancelled panel.
    open->click();
    QCOMPARE(panels->openRequests, 1);
    QCOMPARE(window.workspace(), nullptr);
    screenshot(&window, QStringLiteral("writing-assembly-empty"));

    // The main window's vault shows at once, without a panel or a load.
    QTemporaryDir vault;
    // Nothing is called on the window itself: setting the vault on the shared session is enough to
    // replace the placeholder. The request count checked below is still the 1 from the click.
    openVault(session, vault, threeCards());
    QVERIFY(window.workspace());
    QVERIFY(window.workspace()->isVisible());
    QCOMPARE(panels->openRequests, 1);
}

void AssemblyWindowTest::opensTheLaunchOrRememberedVault()
{
    QTemporaryDir launch;
    QTemporaryDir remembered;
    // Stored before the first window exists, so in the first block both folders are on offer and
    // the launch folder has to win.
    rememberVaultFolder(remembered.path());
    {
        WritingAssemblySession session;
        FakePanels *panels = nullptr;
        WritingAssemblyWindow window(partsWithFakePanels(session, launch.path(), panels), session, QSizeF(2400, 1800));
        window.show();
        QTRY_COMPARE(session.vaultURL(), std::optional<QString>(launch.path()));
        QTRY_VERIFY(window.workspace());
    }
    {
        WritingAssemblySession session;
        FakePanels *panels = nullptr;
        WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
        window.show();
        // This also shows that opening the launch vault in the first block did not overwrite the
        // remembered folder.
        QTRY_COMPARE(session.vaultURL(), std::optional<QString>(remembered.path()));
    }
    {
        // A vault already open is kept.
        QTemporaryDir current;
        WritingAssemblySession session;
        openVault(session, current, {});
        FakePanels *panels = nullptr;
        WritingAssemblyWindow window(partsWithFakePanels(session, launch.path(), panels), session, QSizeF(2400, 1800));
        window.show();
        // The session already has the right vault, so a QTRY check would pass at once. The fixed
        // wait gives a wrongly started load time to replace it.
        QTest::qWait(50);
        QCOMPARE(session.vaultURL(), std::optional<QString>(current.path()));
    }
}

void AssemblyWindowTest::openPanelLoadsAndRemembers()
{
    QTemporaryDir chosen;
    WritingAssemblySession session;
    FakePanels *panels = nullptr;
    WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    panels->vaultFolder = chosen.path();
    // The fake panel answers at once, but the folder is read in the background, hence the QTRY
    // check on the next line. The window need not be shown for this.
    window.openVault();
    QTRY_COMPARE(session.vaultURL(), std::optional<QString>(chosen.path()));
    QCOMPARE(restoreRememberedVault(), std::optional<QString>(chosen.path()));
}

void AssemblyWindowTest::vaultSetWhileTheWindowLoadsOneStays_data()
{
    QTest::addColumn<bool>("sameFolder");
    QTest::newRow("another folder") << false;
    QTest::newRow("the same folder") << true;
}

void AssemblyWindowTest::vaultSetWhileTheWindowLoadsOneStays()
{
    // The window reads a folder of its own; before it is read, the main
    // window sets its vault. The main window's vault is the one whose cards
    // it opens: a reading that lands later must not replace it.
    QFETCH(bool, sameFolder);
    QTemporaryDir chosen;
    QTemporaryDir other;
    // With the same folder the vault path cannot tell the two loads apart; the card title checked
    // at the end has to.
    const QString published = sameFolder ? chosen.path() : other.path();
    // %1 marks the board title, filled in per folder below. The pool entry's title, "Stored",
    // differs from the one on disk and the one in the published index, so the final title shows
    // where it came from.
    const QByteArray boards = R"({"activeBoardID":"B","boards":[{"id":"B","title":"%1",
        "pool":[{"cardUUID":"U1","zettelIDSnapshot":"1","titleSnapshot":"Stored"}]}]})";
    // replace() changes the array in place, so it works on a copy and `boards` keeps its %1 for
    // the second folder.
    write(WritingAssemblyPersistence::boardFileURL(chosen.path()), QByteArray(boards).replace("%1", "Chosen"));
    if (!sameFolder)
        write(WritingAssemblyPersistence::boardFileURL(other.path()), QByteArray(boards).replace("%1", "Published"));
    // The window's own reading would find this card under the same UUID, U1. If that reading won,
    // the pool would show "On disk".
    write(chosen.filePath(QStringLiteral("cards/1--on-disk.md")),
          ":ZETTEL:\n:id: U1\n:type: zettel\n:zettel-id: 1\n:title: On disk\n:END:\n\nBody\n");

    WritingAssemblySession session;
    FakePanels *panels = nullptr;
    WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    panels->vaultFolder = chosen.path();
    window.openVault();
    // No event loop runs between openVault and this call, so the window's reading cannot have
    // reached the session yet, however fast it was.
    session.setVault(published, assemblyIndexOf({placedCard(QStringLiteral("1"), QStringLiteral("Published card"),
                                                            QString(), QStringLiteral("U1"))}));
    // The window's reading is done and has reached the session.
    waitForBackgroundWork();
    // The order matters: first the reading has to finish, then the posted events carry its result
    // over. Without both, the checks below could pass merely because the late result had not
    // arrived.
    settleSession(session);

    QCOMPARE(session.vaultURL(), std::optional<QString>(published));
    const auto board = session.state().activeBoard();
    // The board title comes from the board file of the published folder. In the same-folder row
    // that is the file titled "Chosen", so this line alone would not reveal a late reading.
    QCOMPARE(board->title, sameFolder ? QStringLiteral("Chosen") : QStringLiteral("Published"));
    // The index given to setVault has replaced the stored title, matched through U1, and the later
    // reading has not replaced it again.
    QCOMPARE(board->pool.first().titleSnapshot, QStringLiteral("Published card"));
}

void AssemblyWindowTest::vaultThatCannotBeLoadedShowsWhyAndKeepsItsBoards()
{
    // The window's own load of a folder that is not there.
    QTemporaryDir parent;
    // A child of a fresh temporary folder that is never created, so the load is bound to fail.
    const QString missing = parent.path() + QStringLiteral("/Missing");
    {
        WritingAssemblySession session;
        FakePanels *panels = nullptr;
        WritingAssemblyWindow window(partsWithFakePanels(session, missing, panels), session, QSizeF(2400, 1800));
        window.show();
        // The error view may not exist until the load has failed, so the pointer is tested before
        // its visibility.
        QTRY_VERIFY(window.loadErrorView() && window.loadErrorView()->isVisible());
        QCOMPARE(window.loadErrorView()->title(), QStringLiteral("Vault Not Loaded"));
        QVERIFY(window.loadErrorView()->description().contains(missing));
        QVERIFY(!window.workspace() || !window.workspace()->isVisible());
    }

    // The main window's failed load: its empty index would show every card
    // of the boards as missing, and a save would write that down.
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, threeCards());
    session.addCardToPool(threeCards().first());
    settleSession(session);
    const QString boardFile = WritingAssemblyPersistence::boardFileURL(vault.path());
    const QByteArray before = contents(boardFile);
    // Guards the comparison further down: two empty results would also be equal and would prove
    // nothing.
    QVERIFY(!before.isEmpty());

    FakePanels *panels = nullptr;
    WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The third argument marks the load as failed. The path stays the same, so the boards already
    // in the session belong to the very file that must not be written now.
    session.setVault(vault.path(), VaultIndex::empty(), QStringLiteral("The vault could not be read."));
    QTRY_VERIFY(window.loadErrorView()->isVisible());
    QCOMPARE(window.loadErrorView()->description(), QStringLiteral("The vault could not be read."));
    QVERIFY(!window.workspace()->isVisible());
    // Tries both ways to a save: adding a card, which led to a write in the setup above, and an
    // explicit saveState. The file has to stay the same byte for byte.
    session.addCardToPool(threeCards().last());
    session.saveState();
    settleSession(session);
    QCOMPARE(contents(boardFile), before);

    // Loaded again: the boards come back.
    session.setVault(vault.path(), assemblyIndexOf(threeCards()));
    QTRY_VERIFY(window.workspace()->isVisible());
    QVERIFY(!window.loadErrorView()->isVisible());
}

void AssemblyWindowTest::failedSaveShowsAboveTheBoardsUntilASaveSucceeds()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, threeCards());
    FakePanels *panels = nullptr;
    WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    window.show();
    QTRY_VERIFY(window.workspace() && window.workspace()->isVisible());
    // The bar exists from the start and is merely hidden, so one pointer serves the whole test.
    WritingAssemblySaveFailureBar *bar = window.saveFailureBar();
    QVERIFY(!bar->isVisible());

    {
        // The limit holds until the end of this block. settleSession has to stay inside it: a save
        // still waiting when the limit is lifted could succeed, and the bar would not appear.
        const FileSizeLimit fullDisk(64);
        session.addCardToPool(threeCards().first());
        settleSession(session);
    }
    QTRY_VERIFY(bar->isVisible());
    QVERIFY2(bar->text().contains(u"saved again") && bar->text().contains(u".duduradiduza/writing-assemblies.json"),
        qPrintable(bar->text()));
    // Above the workspace, which keeps its place below.
    QVERIFY(bar->mapTo(&window, QPoint(0, bar->height())).y() <= window.workspace()->mapTo(&window, QPoint()).y());
    screenshot(&window, QStringLiteral("assembly-save-failure"));

    // No retry is asked for: the next change brings a save, and its success is what hides the bar.
    session.addCardToPool(threeCards().last());
    settleSession(session);
    QTRY_VERIFY(!bar->isVisible());
}

void AssemblyWindowTest::dragsCardsBetweenPoolAndCanvas()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    const QList<ZettelCard> cards = threeCards();
    openVault(session, vault, cards);
    for (const ZettelCard &card : cards)
        session.addCardToPool(card);
    settleSession(session);
    FakePanels *panels = nullptr;
    WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    // A fixed size keeps the layout, and with it the drop points below, the same from run to run.
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WritingAssemblyWorkspaceView *workspace = window.workspace();
    QWidget *root = workspace->workspaceRoot();
    WritingAssemblyCanvasContent *content = workspace->canvas()->content();

    // The first pool card onto the canvas: its centre lands under the pointer.
    WritingAssemblyPoolRow *row = workspace->boardList()->poolRows()[0];
    // The drop point is chosen in canvas coordinates but handed over in those of the root, because
    // dragWithMouse measures its end point in the widget passed as `window`.
    const QPoint dropA = content->mapTo(root, QPoint(400, 200));
    dragWithMouse(row, QPoint(20, 20), root, dropA);
    QTRY_COMPARE(session.state().activeBoard()->items.size(), 1);
    // The row was grabbed at (20, 20), yet the position is exactly the drop point: the grab offset
    // within the row is not carried over to the canvas.
    QCOMPARE(session.state().activeBoard()->items[0].position, QPointF(400, 200));
    QCOMPARE(workspace->dragSession(), std::nullopt);
    QCOMPARE(session.state().activeBoard()->pool.size(), 2);

    // The second dropped onto the first becomes its child.
    row = workspace->boardList()->poolRows()[0];
    // The drop is 20 right and 15 below the first card's centre. With cards of 340 by 42 that
    // covers 320/340 * 27/42, about 0.6, well above the quarter needed to attach.
    dragWithMouse(row, QPoint(20, 20), root, content->mapTo(root, QPoint(420, 215)));
    QTRY_COMPARE(session.state().activeBoard()->items.size(), 2);
    QCOMPARE(session.state().activeBoard()->items[1].parentItemID, session.state().activeBoard()->items[0].id);
    screenshot(&window, QStringLiteral("writing-assembly-workspace"));

    // The parent dragged back to the pool takes its child along.
    const WritingAssemblyCanvasTile *parentTile = content->tile(session.state().activeBoard()->items[0].id);
    QVERIFY(parentTile);
    // The drag starts on the content widget at the tile's centre. The tile pointer is of no use
    // afterwards, since the drop takes its item off the board.
    dragWithMouse(content, parentTile->frame.center(), root, workspace->boardList()->mapTo(root, QPoint(60, 300)));
    QTRY_COMPARE(session.state().activeBoard()->items.size(), 0);
    QCOMPARE(session.state().activeBoard()->pool.size(), 3);
    settleSession(session);
    // Reads the board file afresh, so the settling above is needed to have the save on disk first.
    QCOMPARE(WritingAssemblyPersistence::load(vault.path()).activeBoard()->pool.size(), 3);
}

void AssemblyWindowTest::poolCardDroppedAfterARefreshIsPlaced_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("placedKey");
    QTest::addColumn<QString>("placedTitle");
    // Its file gained a UUID (the card was saved, or another program wrote
    // one): the pool holds it by that from now on.
    QTest::newRow("gained a UUID") << "uuid" << "uuid:u1" << "Origins";
    QTest::newRow("retitled") << "title" << "zettel:1" << "Beginnings";
    // Placed as the pool held it last, as any card the vault no longer has.
    QTest::newRow("left the vault") << "gone" << "zettel:1" << "Origins";
}

void AssemblyWindowTest::poolCardDroppedAfterARefreshIsPlaced()
{
    // Card 1, without a UUID, is dragged from the pool onto the canvas; the
    // vault is refreshed in the middle of the drag. The press, the moves
    // and the release go through the window, as the pointer's do.
    QFETCH(QString, change);
    QTemporaryDir vault;
    WritingAssemblySession session;
    const ZettelCard card = placedCard(QStringLiteral("1"), QStringLiteral("Origins"));
    openVault(session, vault, {card});
    session.addCardToPool(card);
    settleSession(session);
    FakePanels *panels = nullptr;
    WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WritingAssemblyWorkspaceView *workspace = window.workspace();
    WritingAssemblyCanvasContent *content = workspace->canvas()->content();
    // Events sent to the native window let Qt choose the receiving widget. That matters here, as
    // the refresh may change the pool rows between the press and the release.
    QWindow *handle = window.windowHandle();

    const QPoint start = workspace->boardList()->poolRows()[0]->mapTo(&window, QPoint(20, 20));
    const QPoint drop = content->mapTo(&window, QPoint(400, 200));
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, (start + drop) / 2);
    // Makes sure the drag is under way; otherwise the refresh below would come before it and the
    // test would check something else.
    QVERIFY(workspace->dragSession());

    ZettelCard changed = card;
    if (change == u"uuid")
        changed.uuid = QStringLiteral("U1");
    if (change == u"title")
        changed.title = QStringLiteral("Beginnings");
    // For "gone" the new index holds no cards at all. Otherwise it holds card 1 with its new UUID
    // or title.
    session.setVault(vault.path(), assemblyIndexOf(change == u"gone" ? QList<ZettelCard>() : QList{changed}));
    // The card stays out of the pool while it is dragged.
    for (const WritingAssemblyPoolRow *row : workspace->boardList()->poolRows())
        QVERIFY(row->isHiddenForDrag());
    QTest::mouseMove(handle, drop);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, drop);

    QCOMPARE(workspace->dragSession(), std::nullopt);
    const std::optional<WritingAssemblyBoard> board = session.state().activeBoard();
    // An empty pool together with one item shows that the card was moved, not left behind under
    // its old key or placed twice.
    QCOMPARE(board->pool.size(), 0);
    QCOMPARE(board->items.size(), 1);
    QTEST(board->items[0].cardReference.id(), "placedKey");
    QTEST(board->items[0].cardReference.titleSnapshot, "placedTitle");
    QCOMPARE(board->items[0].position, QPointF(400, 200));
}

void AssemblyWindowTest::outlineToggleKeepsTheThreeColumnLayout()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    FakePanels *panels = nullptr;
    {
        WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
        // 1000 lies between the window's minimum width of 900 and the 1100 at which the compact
        // layout ends.
        window.resize(1000, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WritingAssemblyWorkspaceView *workspace = window.workspace();
        // Compact below 1100.
        QCOMPARE(workspace->boardList()->maximumWidth(), 230);
        window.resize(1400, 760);
        QTRY_COMPARE(workspace->boardList()->maximumWidth(), 340);

        auto *toggle = findByIdentifier<QToolButton>(workspace, "writingAssembly.outline.toggle");
        QCOMPARE(toggle->text(), QStringLiteral("Hide Outline"));
        QCOMPARE(toggle->accessibleDescription(), QStringLiteral("Shown"));
        toggle->click();
        QCOMPARE(toggle->text(), QStringLiteral("Show Outline"));
        // Index 2 is the third column, the outline; the splitter keeps the widget and merely hides
        // it.
        QVERIFY(!workspace->splitter()->widget(2)->isVisible());
    }
    // Remembered across windows.
    WritingAssemblyWindow again(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    // The first window is gone by now, but the session is the same and init has not run again, so
    // the stored choice is still there. The vault is already open, so the workspace can be used at
    // once.
    again.show();
    QVERIFY(!again.workspace()->isOutlineVisible());
}

void AssemblyWindowTest::boardOfADozenCards()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    QList<ZettelCard> cards;
    for (int number = 1; number <= 12; ++number)
        cards.append(placedCard(QString::number(number), QStringLiteral("Card number %1 of the draft").arg(number),
                                QStringLiteral("Body of card %1 with [[1]].").arg(number),
                                QStringLiteral("U%1").arg(number)));
    // The index gets the first 11 cards, while the loop below puts all 12 in the pool. Card 12 is
    // thus on the board without being in the vault.
    openVault(session, vault, cards.mid(0, 11));
    for (const ZettelCard &card : cards)
        session.addCardToPool(card);
    settleSession(session);
    // Three trees of four: a root, two children, one grandchild; card 12
    // is no longer in the vault.
    session.updateState([](WritingAssemblyState &state) {
        WritingAssemblyBoard &board = state.boards[*state.activeBoardIndex()];
        board.title = QStringLiteral("Draft of chapter two");
        for (int number = 1; number <= 12; ++number) {
            // Card 7, for example, has tree 1 and place 2, which puts it at x 300 + 180 = 480 and
            // y 160 + 260 + 112 = 532.
            const int tree = (number - 1) / 4;
            const int place = (number - 1) % 4;
            const QString key = QStringLiteral("uuid:u%1").arg(number);
            // Parents are found by index, which relies on each call appending one item: the root
            // of tree 1 is then items[4]. Place 3 takes the item added just before it, the second
            // child, as its parent.
            board.placePoolReference(key, QPointF(300 + 90 * std::min(place, 2), 160 + tree * 260 + place * 56),
                                     place == 0   ? std::nullopt
                                     : place == 3 ? std::optional(board.items[board.items.size() - 1].id)
                                                  : std::optional(board.items[tree * 4].id));
        }
        board.zoomScale = 0.88;
    });
    FakePanels *panels = nullptr;
    WritingAssemblyWindow window(partsWithFakePanels(session, std::nullopt, panels), session, QSizeF(2400, 1800));
    window.resize(1280, 860);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WritingAssemblyCanvasContent *content = window.workspace()->canvas()->content();
    // A key that matched no pool entry would show up here as a lower count, before the indexes
    // below are used.
    QCOMPARE(session.state().activeBoard()->items.size(), 12);
    content->setSelectedItemID(session.state().activeBoard()->items[4].id);
    // Item 11 is card 12. It still has a tile, but the tile's card is null because the index does
    // not know it; drawing code has to cope with that.
    QVERIFY(content->tile(session.state().activeBoard()->items[11].id)->card == nullptr);
    screenshot(&window, QStringLiteral("writing-assembly-board"));
}

// Widgets need a full QApplication, which this macro sets up.
QTEST_MAIN(AssemblyWindowTest)
#include "tst_assembly_window.moc"
