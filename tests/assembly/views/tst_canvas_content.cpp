#include "assembly/views/WritingAssemblyCanvasContent.h"

#include "assembly/WritingAssemblyPersistence.h"
#include "assembly/views/WritingAssemblyGridBackground.h"
#include "../BoardTesting.h"
#include "AssemblyViewTesting.h"
#include "support/MouseArrivals.h"
#include "support/ShownText.h"
#include "support/TestFiles.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;
namespace Grid = sarvinel::WritingAssemblyGridBackground;

namespace {

// A canvas content over a vault whose active board holds `items`.
struct ContentFixture {
    QTemporaryDir vault;
    WritingAssemblySession session;
    std::unique_ptr<WritingAssemblyCanvasContent> content;

    explicit ContentFixture(const QList<WritingAssemblyItem> &items, double zoom = 1.0,
                            WritingAssemblyDragCallbacks callbacks = {})
    {
        openVault(session, vault, threeCards());
        session.addCardToPool(threeCards()[0]);
        settleSession(session);
        session.updateState([&](WritingAssemblyState &state) {
            state.boards[*state.activeBoardIndex()].items = items;
            state.boards[*state.activeBoardIndex()].zoomScale = zoom;
        });
        content = std::make_unique<WritingAssemblyCanvasContent>(session, QSizeF(2400, 1800), std::move(callbacks));
        QObject::connect(&session, &WritingAssemblySession::stateChanged, content.get(),
                         &WritingAssemblyCanvasContent::refresh);
    }

    QStringList hiddenTiles() const
    {
        QStringList hidden;
        // The board is returned by value: keep it alive for the whole loop.
        const auto board = session.state().activeBoard();
        for (const WritingAssemblyItem &item : board->items) {
            if (content->tile(item.id)->isHiddenForDrag)
                hidden.append(item.id);
        }
        return hidden;
    }
};

// The drag callbacks a canvas calls, one line per call.
struct DragLog {
    QStringList calls;

    WritingAssemblyDragCallbacks callbacks()
    {
        return {[this](const WritingAssemblyWorkspaceDragSource &source, QPointF point) {
                    calls.append(QStringLiteral("begin %1 %2,%3").arg(source.key).arg(point.x()).arg(point.y()));
                },
                [this](QPointF point) { calls.append(QStringLiteral("update %1,%2").arg(point.x()).arg(point.y())); },
                [this](QPointF point) { calls.append(QStringLiteral("finish %1,%2").arg(point.x()).arg(point.y())); }};
    }
};

void sendMouse(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, {});
    QApplication::sendEvent(widget, &event);
}

WritingAssemblyWorkspaceDragSession dragOf(WritingAssemblyWorkspaceDragSource source)
{
    WritingAssemblyWorkspaceDragSession drag;
    drag.source = std::move(source);
    return drag;
}

// A parent "p" with children "c0", "c1" (in sibling order) and a grandchild
// "g" under "c1", plus a second top-level item "q" to the right of "p".
QList<WritingAssemblyItem> family()
{
    return {boardItem("p", 300, 100), boardItem("c1", 390, 170, QStringLiteral("p"), 1),
            boardItem("c0", 390, 150, QStringLiteral("p"), 0), boardItem("g", 420, 180, QStringLiteral("c1")),
            boardItem("q", 900, 100)};
}

} // namespace

class CanvasContentTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void gridSpacingAndLines();
    void zOrdersStackDeeperAndLaterInFront();
    void zOrdersCountDepthsOfTangledItemsAsTheBoardDoes();
    void frontmostTileTakesTheClick();
    void tilesSitAtTheZoomedPositions();
    void aBoardShownAgainShowsWhatChangedMeanwhile();
    void draggedSubtreeIsHiddenInPlace();
    void selectionAndRemoval();
    void clicksSelectAndDragsReportGlobalPoints();
    void tileButtonsOpenRemoveAndShowDetails();
    void boardsReadWhileTheVaultChangesOpenTheCardsWhereTheyAreNow();
    void detailsShowTheTitleAsWritten();
    void detailsReadOutWhatTheyCutShort();
    void detailsKeepTheirTextsToTheirLines_data();
    void detailsKeepTheirTextsToTheirLines();
    void openDetailsFollowTheCardThroughARefresh();
    void openDetailsFollowTheTileAsTheBoardMovesAndZooms();
};

void CanvasContentTest::gridSpacingAndLines()
{
    const QList<std::pair<double, double>> spacings{{1, 40}, {2, 80}, {0.5, 20}, {0.3, 12}, {0.25, 12}};
    for (const auto &[zoom, spacing] : spacings)
        QCOMPARE(Grid::spacing(zoom), spacing);
    QCOMPARE(Grid::linePositions(100, 40), (QList<double>{0, 40, 80}));
    QCOMPARE(Grid::linePositions(120, 40), (QList<double>{0, 40, 80, 120}));
    QCOMPARE(Grid::linePositions(0, 40), QList<double>{0});
    // Half-point lines, here black at half opacity on white: the line at 40
    // covers a quarter of pixels 39 and 40; where two lines cross, their
    // union is blended once (0.4375 covered), never one over the other.
    const QImage grid = Grid::image(Qt::white, QColor(0, 0, 0, 128), QSizeF(100, 50), 1, QRect(0, 0, 100, 50), 1);
    const auto grey = [](const QImage &image, int x, int y) { return qRed(image.pixel(x, y)); };
    QCOMPARE(grey(grid, 20, 10), 255);
    QCOMPARE(grey(grid, 40, 10), 223);
    QCOMPARE(grey(grid, 39, 10), 223);
    QCOMPARE(grey(grid, 41, 10), 255);
    QCOMPARE(grey(grid, 40, 40), 199);
    // A part of the canvas is drawn at its place.
    QCOMPARE(grey(Grid::image(Qt::white, QColor(0, 0, 0, 128), QSizeF(100, 50), 1, QRect(30, 0, 20, 10), 1), 10, 5),
             223);
    // The image kept for a frame is made again once the palette or the
    // zoom changed: a stale grid would keep the old colours or spacing (at
    // half zoom a line falls on 20).
    Grid::ImageCache cache;
    const QColor line(0, 0, 0, 128);
    QCOMPARE(grey(cache.image(Qt::white, line, QSizeF(100, 50), 1, QRect(0, 0, 100, 50), 1), 20, 10), 255);
    QCOMPARE(grey(cache.image(Qt::black, line, QSizeF(100, 50), 1, QRect(0, 0, 100, 50), 1), 20, 10), 0);
    QCOMPARE(grey(cache.image(Qt::black, Qt::white, QSizeF(100, 50), 0.5, QRect(0, 0, 100, 50), 1), 20, 10), 64);
    // A zoom step back finds the grid of that zoom, not the latest one.
    QCOMPARE(grey(cache.image(Qt::black, line, QSizeF(100, 50), 1, QRect(0, 0, 100, 50), 1), 20, 10), 0);
    QCOMPARE(grey(cache.image(Qt::black, Qt::white, QSizeF(100, 50), 0.5, QRect(0, 0, 100, 50), 1), 20, 10), 64);
}

void CanvasContentTest::zOrdersStackDeeperAndLaterInFront()
{
    const WritingAssemblyBoard board = boardOf(family());
    // p, c1, c0, g, q: top level 10 + reading index, level 1 110 + sibling
    // index, level 2 210 + sibling index.
    QCOMPARE(writingAssemblyTileZOrders(board, {}), (QList<int>{10, 111, 110, 210, 11}));
    // While c1 is dragged it and its child come to the front at depth + 1100.
    const QSet<QString> dragged =
        writingAssemblyDraggedItemIDs(board, dragOf(WritingAssemblyWorkspaceDragSource::canvasItem("c1")));
    QCOMPARE(dragged, (QSet<QString>{"c1", "g"}));
    QCOMPARE(writingAssemblyTileZOrders(board, dragged), (QList<int>{10, 1101, 110, 1102, 11}));
    QVERIFY(writingAssemblyDraggedItemIDs(board, dragOf(WritingAssemblyWorkspaceDragSource::poolReference("x")))
                .isEmpty());
}

// Depths are counted once per id and handed down: on damaged items each
// must still be the board's own depth of the item (orphans one level
// down, loops counted until they close).
void CanvasContentTest::zOrdersCountDepthsOfTangledItemsAsTheBoardDoes()
{
    const WritingAssemblyBoard board = tangledBoard();
    const QList<int> orders = writingAssemblyTileZOrders(board, {});
    QStringList depths, expected;
    for (qsizetype index = 0; index < board.items.size(); ++index) {
        depths.append(board.items.at(index).id + u' ' + QString::number(orders.at(index) / 100));
        expected.append(board.items.at(index).id + u' ' + QString::number(board.depth(board.items.at(index).id)));
    }
    QCOMPARE(depths, expected);
}

void CanvasContentTest::frontmostTileTakesTheClick()
{
    ContentFixture fixture(family());
    fixture.content->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.content.get()));
    // c0, c1 and g overlap p and each other: the deepest and then the later
    // sibling are in front, whatever the items order.
    const QPoint overlap(420, 165);
    QCOMPARE(fixture.content->itemAt(overlap), std::optional<QString>("g"));
    QCOMPARE(fixture.content->itemAt(QPoint(390, 150)), std::optional<QString>("c1"));
    QCOMPARE(fixture.content->itemAt(QPoint(140, 100)), std::optional<QString>("p"));
    QCOMPARE(fixture.content->itemAt(QPoint(10, 10)), std::nullopt);
}

void CanvasContentTest::tilesSitAtTheZoomedPositions()
{
    ContentFixture fixture({boardItem("a", 1000, 500)}, 0.5);
    QCOMPARE(fixture.content->size(), QSize(1200, 900));
    const WritingAssemblyItem item = fixture.session.state().activeBoard()->items[0];
    QCOMPARE(fixture.content->cardRect(item), QRectF(415, 239.5, 170, 21));
    QCOMPARE(fixture.content->tile("a")->frame, fixture.content->cardRect(item).toRect());
    fixture.session.updateState([](WritingAssemblyState &state) { state.boards[0].zoomScale = 1.0; });
    QCOMPARE(fixture.content->size(), QSize(2400, 1800));
}

void CanvasContentTest::aBoardShownAgainShowsWhatChangedMeanwhile()
{
    ContentFixture fixture(family());
    QObject::connect(&fixture.session, &WritingAssemblySession::vaultIndexChanged, fixture.content.get(), [&] {
        fixture.content->forgetCards();
        fixture.content->refresh();
    });
    const auto activate = [&](const QString &boardID) {
        fixture.session.updateState([&](WritingAssemblyState &state) { state.activeBoardID = boardID; });
    };
    const QString first = fixture.session.state().activeBoardID;
    fixture.session.updateState([](WritingAssemblyState &state) {
        WritingAssemblyBoard other = boardOf({boardItem("x", 300, 100)});
        other.id = QStringLiteral("other");
        state.boards.append(other);
    });
    QVERIFY(fixture.content->tile("q"));
    QVERIFY(!fixture.content->tile("p")->card);

    // While another board shows, the first loses a card, changes its zoom
    // and its cards come into the vault: back on it, the canvas shows all
    // of that, not the tiles it drew before.
    activate(QStringLiteral("other"));
    QVERIFY(fixture.content->tile("x"));
    QCOMPARE(fixture.content->tile("p"), nullptr);
    fixture.session.updateState([](WritingAssemblyState &state) {
        state.boards[0].removeItem(QStringLiteral("q"));
        state.boards[0].zoomScale = 0.5;
    });
    fixture.session.setVault(fixture.vault.path(), assemblyIndexOf({placedCard("p", "P", "First body.")}));
    settleSession(fixture.session);
    activate(first);
    QCOMPARE(fixture.content->tile("q"), nullptr);
    QCOMPARE(fixture.content->tile("p")->zoomScale, 0.5);
    QCOMPARE(fixture.content->tile("p")->card->body, QStringLiteral("First body."));

    // A card edited while its board was away shows as it is now.
    activate(QStringLiteral("other"));
    fixture.session.setVault(fixture.vault.path(), assemblyIndexOf({placedCard("p", "P", "Second body.")}));
    settleSession(fixture.session);
    activate(first);
    QCOMPARE(fixture.content->tile("p")->card->body, QStringLiteral("Second body."));
}

void CanvasContentTest::draggedSubtreeIsHiddenInPlace()
{
    ContentFixture fixture(family());
    const QRect before = fixture.content->tile("c1")->frame;
    fixture.content->setDragSession(dragOf(WritingAssemblyWorkspaceDragSource::poolReference("uuid:u1")));
    QVERIFY(fixture.hiddenTiles().isEmpty());
    fixture.content->setDragSession(dragOf(WritingAssemblyWorkspaceDragSource::canvasItem("c1")));
    QCOMPARE(fixture.hiddenTiles(), (QStringList{"c1", "g"}));
    QCOMPARE(fixture.content->tile("c1")->frame, before);
    // The frontmost tile at a point is the hidden dragged one, as the
    // stacking order says.
    QCOMPARE(fixture.content->itemAt(before.center()), std::optional<QString>("g"));
    fixture.content->setDragSession(std::nullopt);
    QVERIFY(fixture.hiddenTiles().isEmpty());

    fixture.content->setAttachPreviewTargetID(QStringLiteral("q"));
    QVERIFY(fixture.content->tile("q")->isAttachPreviewTarget);
    QVERIFY(!fixture.content->tile("p")->isAttachPreviewTarget);
}

void CanvasContentTest::selectionAndRemoval()
{
    ContentFixture fixture(family());
    fixture.content->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.content.get()));
    // A click on a tile selects only it; a click on the grid clears.
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, fixture.content->tile("q")->frame.center());
    QCOMPARE(fixture.content->selectedItemID(), std::optional<QString>("q"));
    QVERIFY(fixture.content->tile("q")->isSelected);
    QVERIFY(!fixture.content->tile("p")->isSelected);
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, QPoint(1500, 1500));
    QCOMPARE(fixture.content->selectedItemID(), std::nullopt);

    // Removing another tile keeps the selection; removing the selected one
    // clears it. A removed parent's children move up to its parent.
    fixture.content->setSelectedItemID(QStringLiteral("q"));
    fixture.content->removeItem(QStringLiteral("c1"));
    QCOMPARE(fixture.content->selectedItemID(), std::optional<QString>("q"));
    QCOMPARE(fixture.content->tile("c1"), nullptr);
    const WritingAssemblyBoard board = *fixture.session.state().activeBoard();
    const auto g = std::find_if(board.items.cbegin(), board.items.cend(), [](const auto &item) { return item.id == "g"; });
    QCOMPARE(g->parentItemID, std::optional<QString>("p"));
    fixture.content->removeItem(QStringLiteral("q"));
    QCOMPARE(fixture.content->selectedItemID(), std::nullopt);

    // Open asks the main window for the card's address.
    QSignalSpy opened(&fixture.session, &WritingAssemblySession::openCardRequested);
    fixture.content->openSource(QStringLiteral("p"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("p"));
}

void CanvasContentTest::clicksSelectAndDragsReportGlobalPoints()
{
    DragLog log;
    ContentFixture fixture(family(), 1.0, log.callbacks());
    fixture.content->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.content.get()));
    QWidget *content = fixture.content.get();
    const QPoint origin = content->mapToGlobal(QPoint(0, 0));
    // In q's title, clear of its buttons.
    const QPoint press = fixture.content->tile("q")->frame.center();

    // Less than 3 points of travel: a click, no drag.
    sendMouse(content, QEvent::MouseButtonPress, press, Qt::LeftButton);
    sendMouse(content, QEvent::MouseMove, press + QPoint(2, 1), Qt::LeftButton);
    sendMouse(content, QEvent::MouseButtonRelease, press + QPoint(2, 1), Qt::NoButton);
    QCOMPARE(log.calls, QStringList());
    QCOMPARE(fixture.content->selectedItemID(), std::optional<QString>("q"));

    // Every move of a drag repeats the press point, so a late start still
    // starts where the pointer was pressed.
    const auto at = [&](QPoint offset) {
        const QPoint point = origin + press + offset;
        return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
    };
    sendMouse(content, QEvent::MouseButtonPress, press, Qt::LeftButton);
    sendMouse(content, QEvent::MouseMove, press + QPoint(10, 0), Qt::LeftButton);
    sendMouse(content, QEvent::MouseMove, press + QPoint(20, 10), Qt::LeftButton);
    sendMouse(content, QEvent::MouseButtonRelease, press + QPoint(25, 10), Qt::NoButton);
    QCOMPARE(log.calls, (QStringList{"begin q " + at({}), "update " + at({10, 0}), "begin q " + at({}),
                                     "update " + at({20, 10}), "finish " + at({25, 10})}));

    QSignalSpy opened(&fixture.session, &WritingAssemblySession::openCardRequested);
    QTest::mouseDClick(content, Qt::LeftButton, {}, press);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("q"));
}

void CanvasContentTest::tileButtonsOpenRemoveAndShowDetails()
{
    ContentFixture fixture(family());
    fixture.content->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.content.get()));
    using Part = WritingAssemblyCanvasTile::Part;
    const auto button = [&](const QString &id, Part part) {
        const std::optional<QRectF> rect = fixture.content->partRect(id, part);
        return rect ? std::optional(rect->center().toPoint()) : std::nullopt;
    };

    // The details button opens the popover and turns its chevron; a second
    // click or a dismissal closes it. The click selects nothing.
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, *button("q", Part::details));
    QWidget *popover = fixture.content->detailsPopover();
    QVERIFY(popover && popover->isVisible());
    QVERIFY(fixture.content->tile("q")->isShowingDetails);
    QCOMPARE(popover->width(), 340);
    QCOMPARE(popover->findChild<QLabel *>("writingAssembly.canvasCard.details.footer")->text(), QStringLiteral("q.md"));
    QCOMPARE(fixture.content->selectedItemID(), std::nullopt);
    popover->close();
    QVERIFY(!fixture.content->tile("q")->isShowingDetails);

    // Open and remove show on the selected tile only.
    QCOMPARE(button("q", Part::open), std::nullopt);
    fixture.content->setSelectedItemID(QStringLiteral("q"));
    QSignalSpy opened(&fixture.session, &WritingAssemblySession::openCardRequested);
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, *button("q", Part::open));
    QCOMPARE(opened.size(), 1);
    // A press that leaves the button before the release does nothing.
    const QPoint remove = *button("q", Part::remove);
    MouseArrivals arrivals(fixture.content.get());
    QTest::mousePress(fixture.content.get(), Qt::LeftButton, {}, remove);
    QTest::mouseRelease(fixture.content.get(), Qt::LeftButton, {}, remove + QPoint(0, 30));
    QCOMPARE(arrivals.take(), (QStringList{"press", "release"}));
    QVERIFY(fixture.content->tile("q"));
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, remove);
    QCOMPARE(fixture.content->tile("q"), nullptr);
    QCOMPARE(fixture.content->selectedItemID(), std::nullopt);
}

void CanvasContentTest::boardsReadWhileTheVaultChangesOpenTheCardsWhereTheyAreNow()
{
    // The main window sets its vault and, while the boards are read, sets it
    // again after card U1 moved from 1 to 5 and another card took 1. The
    // board's card is shown and opened at 5, not at the address it had.
    QTemporaryDir vault;
    write(WritingAssemblyPersistence::boardFileURL(vault.path()),
          R"({"activeBoardID":"B","boards":[{"id":"B","title":"Essay","items":[
              {"id":"T","cardUUID":"U1","zettelIDSnapshot":"1","titleSnapshot":"Stored","position":[400,100]}]}]})");
    WritingAssemblySession session;
    session.setVault(vault.path(), assemblyIndexOf({placedCard(QStringLiteral("1"), QStringLiteral("Origins"),
                                                               QString(), QStringLiteral("U1"))}));
    session.setVault(vault.path(),
                     assemblyIndexOf({placedCard(QStringLiteral("5"), QStringLiteral("Origins"), QString(),
                                                 QStringLiteral("U1")),
                                      placedCard(QStringLiteral("1"), QStringLiteral("Someone else"), QString(),
                                                 QStringLiteral("U9"))}));
    settleSession(session);

    WritingAssemblyCanvasContent content(session, QSizeF(2400, 1800), {});
    content.show();
    QVERIFY(QTest::qWaitForWindowExposed(&content));
    QCOMPARE(content.tile(QStringLiteral("T"))->idText(), QStringLiteral("5"));
    content.setSelectedItemID(QStringLiteral("T"));
    QSignalSpy opened(&session, &WritingAssemblySession::openCardRequested);
    QTest::keyClick(&content, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("5"));
}

void CanvasContentTest::detailsShowTheTitleAsWritten()
{
    const QString title = QStringLiteral("<b>Draft</b> & <div>");
    ContentFixture fixture({boardItem("q", 100, 100, std::nullopt, 0, title)});
    fixture.content->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.content.get()));
    const std::optional<QRectF> details = fixture.content->partRect("q", WritingAssemblyCanvasTile::Part::details);
    QVERIFY(details);
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, details->center().toPoint());
    QWidget *popover = fixture.content->detailsPopover();
    QVERIFY(popover);
    QCOMPARE(shownText(popover->findChild<QLabel *>("writingAssembly.canvasCard.details.title")), title);
    popover->close();
}

// The popover cuts a long title at two lines and a long file name at one;
// assistive tools read both whole, and the pointer brings them up.
void CanvasContentTest::detailsReadOutWhatTheyCutShort()
{
    const QString title = QStringLiteral("A title long enough to need more than the two lines the popover "
                                         "gives it, for it goes on and on about knots and ropes");
    const QString fileName = QStringLiteral("q--a-file-name-far-too-long-for-one-line-of-the-popover-footer.md");
    WritingAssemblyItem item = boardItem("q", 100, 100, std::nullopt, 0, title);
    item.cardReference.fileNameSnapshot = fileName;
    ContentFixture fixture({item});
    fixture.content->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.content.get()));
    const std::optional<QRectF> details = fixture.content->partRect("q", WritingAssemblyCanvasTile::Part::details);
    QVERIFY(details);
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, details->center().toPoint());
    QWidget *popover = fixture.content->detailsPopover();
    QVERIFY(popover);
    for (const auto &[identifier, whole] : {std::pair{"writingAssembly.canvasCard.details.title", title},
             std::pair{"writingAssembly.canvasCard.details.footer", fileName}}) {
        auto *label = popover->findChild<QLabel *>(identifier);
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QCOMPARE(shownText(label), whole);
        QCOMPARE(shownToolTip(label, label->rect().center()), whole);
    }
    popover->close();
}

void CanvasContentTest::detailsKeepTheirTextsToTheirLines_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return") << QStringLiteral("\r");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
}

// A board file may hold a title and a file name with line ends in them.
// The popover gives the title two lines and the file name one: each line
// end is a blank there, so that neither takes more lines than it has nor
// shows a box, and the whole texts are still read out.
void CanvasContentTest::detailsKeepTheirTextsToTheirLines()
{
    QFETCH(QString, lineEnd);
    const QString title = QStringList{"One", "two", "three", "four"}.join(lineEnd);
    const QString fileName = QStringLiteral("q") + lineEnd + QStringLiteral("notes.md");
    WritingAssemblyItem item = boardItem("q", 100, 100, std::nullopt, 0, title);
    item.cardReference.fileNameSnapshot = fileName;
    ContentFixture fixture({item});
    fixture.content->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.content.get()));
    const std::optional<QRectF> details = fixture.content->partRect("q", WritingAssemblyCanvasTile::Part::details);
    QVERIFY(details);
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, details->center().toPoint());
    QWidget *popover = fixture.content->detailsPopover();
    QVERIFY(popover);
    auto *titleLabel = popover->findChild<QLabel *>("writingAssembly.canvasCard.details.title");
    auto *footer = popover->findChild<QLabel *>("writingAssembly.canvasCard.details.footer");
    QCOMPARE(titleLabel->text(), QStringLiteral("One two three four"));
    QCOMPARE(footer->text(), QStringLiteral("q notes.md"));
    QCOMPARE(shownText(titleLabel), title);
    QCOMPARE(shownText(footer), fileName);
    popover->close();
}

// The details may stay open while the vault is read anew. They show the
// card as the vault holds it then: moved to another address, retitled and
// rewritten, and then gone from the vault while its tile stays on the board.
void CanvasContentTest::openDetailsFollowTheCardThroughARefresh()
{
    WritingAssemblyItem item = boardItem("q", 100, 100);
    item.cardReference = WritingAssemblyCardReference::make(threeCards()[0]);
    ContentFixture fixture({item});
    QObject::connect(&fixture.session, &WritingAssemblySession::vaultIndexChanged, fixture.content.get(), [&] {
        fixture.content->forgetCards();
        fixture.content->refresh();
    });
    fixture.content->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.content.get()));
    const std::optional<QRectF> details = fixture.content->partRect("q", WritingAssemblyCanvasTile::Part::details);
    QVERIFY(details);
    QTest::mouseClick(fixture.content.get(), Qt::LeftButton, {}, details->center().toPoint());
    QWidget *popover = fixture.content->detailsPopover();
    QVERIFY(popover);
    const auto shown = [popover] {
        QStringList texts;
        for (const char *part : {"id", "title", "body", "footer"})
            texts.append(shownText(popover->findChild<QLabel *>(QStringLiteral("writingAssembly.canvasCard.details.")
                                                                + QLatin1String(part))));
        return texts;
    };
    QCOMPARE(shown(), (QStringList{"1", "Origins", "Where it began.", "1--card.md"}));

    fixture.session.setVault(fixture.vault.path(),
                             assemblyIndexOf({placedCard(QStringLiteral("5"), QStringLiteral("Beginnings"),
                                                         QStringLiteral("It began, see [[2]]."), QStringLiteral("U1")),
                                              threeCards()[1]}));
    settleSession(fixture.session);
    QCOMPARE(fixture.content->detailsPopover(), popover);
    QVERIFY(popover->isVisible());
    QCOMPARE(shown(), (QStringList{"5", "Beginnings", "It began, see [[2]].", "5--card.md  links 1"}));

    fixture.session.setVault(fixture.vault.path(), assemblyIndexOf({threeCards()[1]}));
    settleSession(fixture.session);
    QVERIFY(!fixture.content->tile("q")->card);
    QCOMPARE(fixture.content->detailsPopover(), popover);
    QCOMPARE(shown(), (QStringList{"5", fixture.content->tile("q")->title(), "Missing source card", "5--card.md"}));
    popover->close();
}

// The board may move under open details: scrolled, zoomed, or read again
// from its file with the card somewhere else. The details stay under the
// tile's details button, where they opened, and close once the tile has
// left the visible canvas.
void CanvasContentTest::openDetailsFollowTheTileAsTheBoardMovesAndZooms()
{
    // Declared first, so that the fixture deletes the canvas it shows.
    QScrollArea scroll;
    ContentFixture fixture({boardItem("r", 400, 300), boardItem("q", 2200, 1650)});
    WritingAssemblyCanvasContent *content = fixture.content.get();
    scroll.setWidget(content);
    scroll.resize(600, 400);
    scroll.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    QScrollBar *across = scroll.horizontalScrollBar();
    QScrollBar *down = scroll.verticalScrollBar();
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    using Part = WritingAssemblyCanvasTile::Part;
    const auto underDetailsButton = [content] {
        return content->mapToGlobal(content->partRect("q", Part::details)->bottomLeft()).toPoint();
    };

    QTest::mouseClick(content, Qt::LeftButton, {}, content->partRect("q", Part::details)->center().toPoint());
    const QPointer<QWidget> popover = content->detailsPopover();
    QVERIFY(popover && popover->isVisible());
    // The offscreen platform draws a frame of 2 around a window on its
    // first showing.
    const auto underTheButton = [&] { return (popover->pos() - underDetailsButton()).manhattanLength() <= 4; };
    QVERIFY(underTheButton());
    QWidget *const focused = QApplication::focusWidget();

    const QList<std::pair<const char *, std::function<void()>>> changes{
        // The board shrinks under the end of the scroll: the scroll area
        // moves it back, to where its tiles are at the new zoom.
        {"a zoom out at the end of the board",
         [&] {
             fixture.session.updateState(
                 [](WritingAssemblyState &state) { state.boards[*state.activeBoardIndex()].zoomScale = 0.9; });
         }},
        {"a scroll",
         [&] {
             across->setValue(across->maximum() - 120);
             down->setValue(down->maximum() - 70);
         }},
        {"a move of the card",
         [&] {
             fixture.session.updateState([](WritingAssemblyState &state) {
                 state.boards[*state.activeBoardIndex()].moveItem(QStringLiteral("q"), QPointF(2150, 1620));
             });
         }},
    };
    for (const auto &[change, make] : changes) {
        make();
        QVERIFY2(popover && popover->isVisible() && content->detailsPopover() == popover, change);
        QVERIFY2(underTheButton(), qPrintable(QStringLiteral("after %1 the popover lies at %2,%3, not under %4,%5")
                                                  .arg(QLatin1String(change))
                                                  .arg(popover->x())
                                                  .arg(popover->y())
                                                  .arg(underDetailsButton().x())
                                                  .arg(underDetailsButton().y())));
        QCOMPARE(QApplication::focusWidget(), focused);
    }

    // The tile scrolled out of sight: the details close as a click outside
    // them closes them.
    across->setValue(0);
    down->setValue(0);
    QVERIFY(!content->visibleRegion().intersects(content->tile("q")->frame));
    QVERIFY(!popover || !popover->isVisible());
    QVERIFY(!content->tile("q")->isShowingDetails);
}

QTEST_MAIN(CanvasContentTest)
#include "tst_canvas_content.moc"
