/*
 * Drives a rail of pinned items through its widgets and checks what it shows and which actions it
 * calls. Test cards go in through setInputs, the rail makes its rows from them, and clicks, key
 * presses and menu triggers come back out through callbacks that PinRecorder logs as strings. A
 * refresh or an opened preview may replace the rows, so the tests mostly ask rail.rows() again
 * instead of keeping a row. Where sizes or line cuts are compared, the rail is shown and pending
 * events are run first, as layout happens only then.
 */
#include "card/ZettelMarkdownPreviewTextView.h"
#include "rail/PinContextRail.h"
#include "rail/PinnedItemRow.h"
#include "ui/RailSurfaces.h"
#include "support/MouseArrivals.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"
#include "ui/Identifiers.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// The calls the rail made, as "action display-id".
struct PinRecorder {
    // Grows in call order, and nothing empties it but a test; clear it before checking a second
    // stage alone.
    QStringList calls;

    // The callbacks capture this recorder by address, so it must stay in place while the rail can
    // still call them. The tests declare it before the rail, which makes it the last of the two to
    // be destroyed.
    PinContextActions actions()
    {
        // Filled by position: open, unpin, reference, link, then the maker of the preview's body
        // view. The first two share a signature, and so do the next two, so swapping them would
        // still compile and only the logged words would tell.
        return {[this](const CardFieldItem &item) { calls.append("open " + item.displayID()); },
            [this](const CardFieldItem &item) { calls.append("unpin " + item.displayID()); },
            [this](const ZettelCard &card) { calls.append("reference " + card.zettelID); },
            [this](const ZettelCard &card) { calls.append("link " + card.zettelID); },
            [](const QString &body, const QSet<QString> &cardKeys, QWidget *parent) {
                return new ZettelMarkdownPreviewTextView(body, cardKeys, parent);
            }};
    }
};

// Eight lines, two more than a row's excerpt holds, so that a row has something to cut while the
// preview shows it all.
const QString sixLines = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");

// One item of each kind. The order is fixed: rowsOfEveryKind_data picks rows by position, 0
// placed, 1 literature, 2 inbox, 3 pending. Each call builds new items, so tests that compare a
// rail's item or id with a second pins() call rely on equal contents giving equal values.
QList<CardFieldItem> pins()
{
    return {CardFieldItem(placedCard("4a/1", "Placed card", sixLines)),
        CardFieldItem(literatureNote("smith2020", "A source", "Notes on the source.")),
        CardFieldItem(inboxCard("20260101.md", "Inbox idea", "Loose")),
        CardFieldItem(pendingNote("pending.md", "source-1", std::nullopt, "Pending"))};
}

// Press and release are delivered before this returns. The click may open a preview and so replace
// the rows; treat the passed row as gone afterwards and fetch it again from the rail.
void clickIdentity(PinnedItemRow *row)
{
    // Without a point QTest clicks the widget's centre; this one is near the top left corner, in
    // the area's own coordinates.
    QTest::mouseClick(row->identityArea(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
}

// The menu's entries: texts, "|" for the separator.
QStringList menuEntries(PinnedItemRow *row)
{
    // Order is kept, separators included, so a comparison also catches entries that have changed
    // places.
    QStringList entries;
    for (QAction *action : row->actionsButton()->menu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return entries;
}

// Looks the action up by object name, not by its text. The result is null when no action has that
// name, so tests that hold on to an action check it first.
QAction *menuEntry(PinnedItemRow *row, const QString &identifier)
{
    return row->actionsButton()->menu()->findChild<QAction *>(identifier);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot named with _data fills the
// table for its namesake, which then runs once per row. Each test builds its own rail, so none
// depends on what another left behind.
class PinTabTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. Heights and line cuts depend on the widget style, and Fusion
    // comes with Qt itself instead of following the desktop.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void emptyStateFillsTheList();
    void rowsOfEveryKind_data();
    void rowsOfEveryKind();
    void rowActionsReachTheWorkbench();
    void anOpenMenuActsOnThePinAsItIsThen();
    void anOpenMenuFollowsARenamedPin();
    void identifiersOfRows();
    void previewFollowsClicksAndPins();
    void theKeyboardStaysOnItsRowMadeAnew();
    void previewPaneHeights();
    void bodyIsCutInRowsOnly();
    void everyLineEndBreaksTheBodyInARow_data();
    void everyLineEndBreaksTheBodyInARow();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

// With no pins the list holds a placeholder in place of rows, and there is no preview panel at
// all, not merely a hidden one.
void PinTabTest::emptyStateFillsTheList()
{
    PinContextRail rail({});
    rail.setInputs({}, {});
    auto *empty = rail.findChild<ContextUnavailableRail *>();
    QVERIFY(empty);
    QCOMPARE(empty->title(), QStringLiteral("Pin"));
    QCOMPARE(empty->description(),
        QStringLiteral("Pin cards and literature notes here to keep text in view while working elsewhere."));
    QCOMPARE(empty->minimumHeight(), 220);
    QVERIFY(rail.rows().isEmpty());
    QVERIFY(!rail.previewPanel());
    QCOMPARE(rail.objectName(), QStringLiteral("mainBox.pinContext"));
}

void PinTabTest::rowsOfEveryKind_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("menu");

    // The separator stays even with nothing above it, so these menus read "|", "Unpin".
    const QStringList unpinOnly{"|", "Unpin"};
    QTest::newRow("placed") << 0 << "Pinned Placed 4a/1"
                            << QStringList{"Insert Card Reference", "Insert Card Link", "|", "Unpin"};
    QTest::newRow("literature") << 1 << "Pinned Literature smith2020" << unpinOnly;
    // The expected id is worked out from a card with the same file name but no title or text, so
    // it matches only while the display id depends on neither. The pending row below does the
    // same.
    QTest::newRow("inbox") << 2 << "Pinned Inbox " + CardFieldItem(inboxCard("20260101.md")).displayID() << unpinOnly;
    QTest::newRow("pending") << 3 << "Pinned Pending Literature " + CardFieldItem(pendingNote("pending.md", "source-1")).displayID()
                             << unpinOnly;
}

void PinTabTest::rowsOfEveryKind()
{
    QFETCH(int, position);
    QFETCH(QString, label);
    QFETCH(QStringList, menu);
    PinRecorder recorder;
    PinContextRail rail(recorder.actions());
    rail.setInputs(pins(), {});
    QCOMPARE(rail.rows().size(), 4);
    PinnedItemRow *row = rail.rows()[position];
    // Compared with a newly built item, so this is equality of contents, not of identity.
    QCOMPARE(row->item(), pins()[position]);
    QCOMPARE(row->identityArea()->accessibleName(), label);
    QCOMPARE(menuEntries(row), menu);

    // Every kind opens and unpins itself.
    row->openButton()->click();
    // The same row serves for both calls: the recorder only logs, so opening brings no new inputs
    // that would replace it.
    menuEntry(row, "mainBox.pin.unpin." + pinnedItemIdentifierComponent(row->item()))->trigger();
    const QString id = pins()[position].displayID();
    QCOMPARE(recorder.calls, (QStringList{"open " + id, "unpin " + id}));
}

void PinTabTest::rowActionsReachTheWorkbench()
{
    PinRecorder recorder;
    PinContextRail rail(recorder.actions());
    rail.setInputs(pins(), {});
    PinnedItemRow *placed = rail.rows().first();
    // The address 4a/1 stands as 4a-1 in object names, while the recorded call keeps the slash.
    menuEntry(placed, "mainBox.pin.insertReference.4a-1")->trigger();
    menuEntry(placed, "mainBox.pin.insertLink.4a-1")->trigger();
    // A click on the identity area previews and opens nothing.
    clickIdentity(placed);
    QCOMPARE(recorder.calls, (QStringList{"reference 4a/1", "link 4a/1"}));
    QCOMPARE(rail.previewItemID(), std::optional(pins().first().id()));
}

// A row's menu may stay open while a refresh makes the rows anew: another
// program changed the card's address in its file, or the pin went. What is
// chosen then goes to the pinned card as it is now, or nowhere.
void PinTabTest::anOpenMenuActsOnThePinAsItIsThen()
{
    PinRecorder recorder;
    PinContextRail rail(recorder.actions());
    // Only the address varies. The file stays placed.md and there is no uuid, so the file is what
    // ties the old menu to the refreshed pin.
    const auto card = [](const QString &address) {
        return CardFieldItem(placedCard(address, "Placed card", {}, std::nullopt, "placed.md"));
    };
    rail.setInputs({card("4a")}, {});
    PinnedItemRow *shown = rail.rows().first();
    // These actions are held across later setInputs calls with no return to the event loop, so a
    // replaced row's menu must still exist when setInputs returns.
    QAction *link = menuEntry(shown, "mainBox.pin.insertLink.4a");
    QAction *reference = menuEntry(shown, "mainBox.pin.insertReference.4a");
    QAction *unpin = menuEntry(shown, "mainBox.pin.unpin.4a");
    QVERIFY(link && reference && unpin);

    // The actions were made for 4a, yet must report 4b: the card is looked up when the entry is
    // triggered, not stored when the menu is built.
    rail.setInputs({card("4b")}, {});
    link->trigger();
    reference->trigger();
    QCOMPARE(recorder.calls, (QStringList{"link 4b", "reference 4b"}));

    // Emptied so that the next comparison covers only what happens after the pin has gone.
    recorder.calls.clear();
    rail.setInputs({}, {});
    link->trigger();
    unpin->trigger();
    QCOMPARE(recorder.calls, QStringList{});
}

// A save of its title, or another program, renames the pinned card's file
// (its id) while the row's menu is open; the card keeps its uuid and stays
// pinned. What is chosen then goes to it under its new name. A card of the
// same uuid in another folder is a copy, not the one pinned.
void PinTabTest::anOpenMenuFollowsARenamedPin()
{
    PinRecorder recorder;
    PinContextRail rail(recorder.actions());
    // Address and uuid stay the same while file and title vary, the reverse of the test above:
    // here the uuid has to carry the match.
    const auto card = [](const QString &file, const QString &title) {
        return CardFieldItem(placedCard("4a", title, {}, QStringLiteral("UUID-4A"), file));
    };
    rail.setInputs({card("4a--lamp.md", "Lamp")}, {});
    PinnedItemRow *shown = rail.rows().first();
    QAction *link = menuEntry(shown, "mainBox.pin.insertLink.4a");
    QAction *unpin = menuEntry(shown, "mainBox.pin.unpin.4a");
    QVERIFY(link && unpin);

    // The file name, and with it the id, changes. The log still says 4a because it records the
    // address; that anything is logged shows the renamed pin was found.
    rail.setInputs({card("4a--oil-lamp.md", "Oil lamp")}, {});
    link->trigger();
    unpin->trigger();
    QCOMPARE(recorder.calls, (QStringList{"link 4a", "unpin 4a"}));

    recorder.calls.clear();
    // Same uuid, address and file name as the last input; only the folder differs, and that alone
    // must stop the match.
    rail.setInputs({card("copy/4a--oil-lamp.md", "Oil lamp")}, {});
    link->trigger();
    QCOMPARE(recorder.calls, QStringList{});
}

void PinTabTest::identifiersOfRows()
{
    PinContextRail rail({});
    // The second card has no address to build names from, so its widgets end in "item".
    rail.setInputs({CardFieldItem(placedCard("4a/1")), CardFieldItem(placedCard("", "No address", {}, {}, "x.md"))}, {});
    // The name is passed as the failure message, so a failing run tells which widget was not
    // found.
    for (const char *name : {"mainBox.pin.item.4a-1", "mainBox.pin.open.4a-1", "mainBox.pin.actions.4a-1",
             "mainBox.pin.item.item", "mainBox.pin.open.item", "mainBox.pin.actions.item"})
        QVERIFY2(findByIdentifier(&rail, QString::fromLatin1(name)), name);
    QToolButton *open = findByIdentifier<QToolButton>(&rail, QStringLiteral("mainBox.pin.open.4a-1"));
    QCOMPARE(open->toolTip(), QStringLiteral("Open"));
    QCOMPARE(open->property("symbol").toString(), QStringLiteral("arrow.up.forward.app"));
}

void PinTabTest::previewFollowsClicksAndPins()
{
    PinContextRail rail({});
    QList<CardFieldItem> items = pins();
    rail.setInputs(items, {});
    clickIdentity(rail.rows()[0]);
    QCOMPARE(rail.previewItemID(), std::optional(items[0].id()));
    QCOMPARE(rail.previewPanel()->objectName(), QStringLiteral("mainBox.pin.preview.4a-1"));
    QVERIFY(rail.rows()[0]->isPreviewing());

    // Another row moves the preview; the previewed row again keeps it.
    clickIdentity(rail.rows()[1]);
    QCOMPARE(rail.previewPanel()->item(), items[1]);
    // Shows that both halves of the click reach the row already previewed, so the preview is not
    // kept merely because the click got lost.
    MouseArrivals arrivals(rail.rows()[1]->identityArea());
    clickIdentity(rail.rows()[1]);
    QCOMPARE(arrivals.take(), (QStringList{"press", "release"}));
    QCOMPARE(rail.previewItemID(), std::optional(items[1].id()));
    QCOMPARE(rail.rows()[0]->isPreviewing(), false);
    QVERIFY(rail.rows()[1]->isPreviewing());

    // Unpinning another item keeps the preview, unpinning it closes it.
    items.removeAt(0);
    // Removing the placed card moves the literature note from position 1 to 0. The preview must
    // follow the item, not the position. The next removal takes the previewed note itself.
    rail.setInputs(items, {});
    QCOMPARE(rail.previewPanel()->item(), items[0]);
    items.removeAt(0);
    rail.setInputs(items, {});
    QVERIFY(!rail.previewPanel());
    QVERIFY(!rail.previewItemID());

    // The close button closes it too.
    clickIdentity(rail.rows()[0]);
    QCOMPARE(rail.previewItemID(), std::optional(items[0].id()));
    rail.previewPanel()->closeButton()->click();
    QVERIFY(!rail.previewPanel());
    QVERIFY(!rail.rows()[0]->isPreviewing());
}

// Space on a row's title opens its preview, and the rows are made anew. The
// keyboard stays on that row: Tab goes on to the row's Open button.
void PinTabTest::theKeyboardStaysOnItsRowMadeAnew()
{
    PinRecorder recorder;
    PinContextRail rail(recorder.actions());
    rail.resize(320, 700);
    rail.setInputs(pins(), {});
    rail.show();
    // Key focus needs an active window, hence the wait before setFocus.
    rail.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rail));
    rail.rows()[1]->identityArea()->setFocus(Qt::TabFocusReason);

    // Keys go to whichever widget has focus at that moment. The row that took this press is
    // replaced by it, so a pointer kept from before would miss the new row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(rail.previewItemID(), std::optional(pins()[1].id()));
    // Lets events run until the new row is visible, since Tab passes over hidden widgets.
    QTRY_VERIFY(rail.rows()[1]->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Focus should be on the Open button by now, where Space clicks it. Had focus fallen back to
    // the first row, the log would not say smith2020.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(recorder.calls, QStringList{"open smith2020"});
}

void PinTabTest::previewPaneHeights()
{
    // In order: least and greatest pane height, then the starting heights of list and preview. For
    // 600 these are a quarter, three quarters, 42 and 58 hundredths, and the last two add up to
    // 600.
    QCOMPARE(pinPaneHeights(600), (PinPaneHeights{150, 450, 252, 348}));
    // A tab with no height yet still leaves the panes a range.
    QCOMPARE(pinPaneHeights(0), (PinPaneHeights{0, 1, 0, 0}));

    PinContextRail rail({});
    rail.resize(320, 600);
    rail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rail));
    rail.setInputs(pins(), {});
    clickIdentity(rail.rows()[0]);
    // The splitter hands out its sizes during layout, so pending events must run before they are
    // read.
    QApplication::processEvents();
    const QList<int> sizes = rail.splitter()->sizes();
    QCOMPARE(sizes.size(), 2);
    // sizes() leaves out the splitter's handle, so the two need not add up to the full 600; each
    // may be off by two pixels.
    QVERIFY2(std::abs(sizes[0] - 252) <= 2 && std::abs(sizes[1] - 348) <= 2,
        qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));
    // The casts give both entries one type, which a braced list in a range loop needs.
    for (QWidget *pane : {static_cast<QWidget *>(rail.listPane()), static_cast<QWidget *>(rail.previewPanel())}) {
        QCOMPARE(pane->minimumHeight(), 150);
        QCOMPARE(pane->maximumHeight(), 450);
    }
    rail.previewPanel()->closeButton()->click();
    // QWIDGETSIZE_MAX is Qt's value for no limit. A leftover 450 would keep the list from filling
    // the tab again.
    QCOMPARE(rail.listPane()->maximumHeight(), QWIDGETSIZE_MAX);
}

void PinTabTest::bodyIsCutInRowsOnly()
{
    PinContextRail rail({});
    rail.resize(320, 600);
    rail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rail));
    rail.setInputs(pins(), {QStringLiteral("4a/1")});
    QApplication::processEvents();
    PinnedItemRow *row = rail.rows()[0];
    // Eight lines come in and six remain; the mark joins the sixth instead of taking a line of its
    // own.
    QCOMPARE(row->bodyLabel()->lines(), (QStringList{"one", "two", "three", "four", "five", "six…"}));
    clickIdentity(row);
    QCOMPARE(rail.previewItemID(), std::optional(pins()[0].id()));
    // The rail was given no actions here, so no maker for the body view; the view it then shows
    // must still hold the whole text, uncut.
    QCOMPARE(qobject_cast<QPlainTextEdit *>(rail.previewPanel()->bodyView())->toPlainText(), sixLines);
}

void PinTabTest::everyLineEndBreaksTheBodyInARow_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return") << QStringLiteral("\r");
    // Two characters but one break: counting them apart would put an empty line between "one" and
    // "two".
    QTest::newRow("carriage return and line feed") << QStringLiteral("\r\n");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("form feed") << QStringLiteral("\u000C");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
}

// A card file's lines end at any of these; the row's excerpt breaks its
// lines where the card does, instead of running them together or drawing a
// box between them.
void PinTabTest::everyLineEndBreaksTheBodyInARow()
{
    QFETCH(QString, lineEnd);
    PinContextRail rail({});
    rail.resize(320, 600);
    rail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rail));
    const QString body = QStringList{"one", "two", "three"}.join(lineEnd);
    rail.setInputs({CardFieldItem(placedCard("4a/1", "Placed card", body))}, {});
    QApplication::processEvents();
    // Three lines are within the row's limit of six, so no mark is added and only the splitting is
    // tested.
    QCOMPARE(rail.rows()[0]->bodyLabel()->lines(), (QStringList{"one", "two", "three"}));
}

#ifdef SARVINEL_SCREENSHOT_TOOL
void PinTabTest::screenshots()
{
    PinRecorder recorder;
    PinContextRail rail(recorder.actions());
    rail.resize(320, 640);
    rail.show();
    QList<CardFieldItem> items = pins();
    items[0] = CardFieldItem(placedCard("4a/1", "A pinned card whose title runs on for more than two lines in the rail",
        "The body links to [[4b | another card]] and goes on.\n\n- a list item\n- another\n\nMore text follows here."));
    // The key 4b is the address that the link in the first card's body names.
    rail.setInputs(items, {QStringLiteral("4b")});
    clickIdentity(rail.rows()[0]);
    QApplication::processEvents();
    screenshot(&rail, QStringLiteral("pin-tab"));
    PinContextRail empty({});
    empty.resize(320, 400);
    empty.setInputs({}, {});
    empty.show();
    screenshot(&empty, QStringLiteral("pin-tab-empty"));
}
#endif

// Provides main() with an application object and runs the slots. The moc include has to follow
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(PinTabTest)
#include "tst_pin_tab.moc"
