/*
 * Checks the toolbar above the painted board and the zoom arithmetic behind it. The arithmetic is
 * tested first, on plain states and boards: stepping, the percentage text, fitting and organizing.
 * The later tests build a real canvas over a temporary vault and drive it both ways, changing the
 * session state to see the controls follow, and working the controls to see the board's zoom and
 * item positions change and reach the disk. Anything read back from the vault is read after the
 * session has been settled. The last tests are about appearance: the narrow layout, and titles
 * that hold line breaks.
 */
#include "assembly/views/WritingAssemblyCanvasToolbar.h"

#include "assembly/WritingAssemblyPersistence.h"
#include "assembly/views/WritingAssemblyCanvasView.h"
#include "assembly/views/WritingAssemblyCanvasZoom.h"
#include "../BoardTesting.h"
#include "AssemblyViewTesting.h"
#include "ui/Identifiers.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;
namespace Zoom = sarvinel::WritingAssemblyCanvasZoom;

namespace {

// A canvas over a vault whose active board holds `items`.
struct CanvasFixture {
    // Members are destroyed in reverse order, so the canvas goes before the registry and session
    // it was built on, and the vault's folder goes last. Keep this order when adding members.
    QTemporaryDir vault;
    WritingAssemblySession session;
    WritingAssemblyWorkspaceFrameRegistry registry;
    std::unique_ptr<WritingAssemblyCanvasView> canvas;

    explicit CanvasFixture(const QList<WritingAssemblyItem> &items = {}, double zoom = 1.0)
    {
        // The board is filled in before the canvas is built, so the controls start out from this
        // title, these items and this zoom. A canvas built earlier would test the refresh as well
        // as the first reading.
        openVault(session, vault, threeCards());
        session.addCardToPool(threeCards()[0]);
        settleSession(session);
        session.updateState([&](WritingAssemblyState &state) {
            WritingAssemblyBoard &board = state.boards[*state.activeBoardIndex()];
            board.title = QStringLiteral("Chapter One");
            board.items = items;
            board.zoomScale = zoom;
        });
        canvas = std::make_unique<WritingAssemblyCanvasView>(session, QSizeF(2400, 1800), registry,
                                                             WritingAssemblyDragCallbacks{});
    }

    template <typename Widget = QToolButton> Widget *control(const char *identifier) const
    {
        // The search starts at the canvas, so it finds controls at whatever depth they sit. A
        // misspelt identifier or a wrong widget type stops at the assertion; where assertions are
        // compiled out, the caller gets a null pointer.
        auto *widget = findByIdentifier<Widget>(canvas.get(), QString::fromLatin1(identifier));
        Q_ASSERT(widget);
        return widget;
    }
    WritingAssemblyBoard board() const { return *session.state().activeBoard(); }
    double savedZoom()
    {
        // The zoom is read from the vault's files, not from the session's memory, so a change that
        // was never written shows up as the old value. Settling has to come first.
        settleSession(session);
        return WritingAssemblyPersistence::load(vault.path()).activeBoard()->zoomScale;
    }
};

} // namespace

class CanvasToolbarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void zoomStepsClampToTheRange();
    void percentTruncates_data();
    void percentTruncates();
    void fitZoomsAndShiftsToTheMargin();
    void organizeLaysOutThenFits();
    void controlsAndTheirStates();
    void everyChangeOfTheZoomInForceIsSaved();
    void wideOrCompactByWidth();
    void aTitleWithLineBreaksStaysOnOneLine_data();
    void aTitleWithLineBreaksStaysOnOneLine();
};

void CanvasToolbarTest::zoomStepsClampToTheRange()
{
    WritingAssemblyState state;
    state.boards = {boardOf({})};
    state.activeBoardID = QStringLiteral("B");
    QStringList zooms;
    // Six steps of 0.12 lead from 1.0 exactly to the lower limit, 1 - 6 x 0.12 = 0.28. The seventh
    // has to stay there. Six decimals hide the rounding that repeated subtraction leaves in a
    // double.
    for (int press = 0; press < 7; ++press) {
        Zoom::stepZoom(state, -Zoom::zoomStep);
        zooms.append(QString::number(state.boards[0].zoomScale, 'f', 6));
    }
    QCOMPARE(zooms.join(' '), QStringLiteral("0.880000 0.760000 0.640000 0.520000 0.400000 0.280000 0.280000"));
    state.boards[0].zoomScale = 1.0;
    Zoom::stepZoom(state, Zoom::zoomStep);
    QCOMPARE(state.boards[0].zoomScale, 1.12);
    // 1.12 + 0.12 would be 1.24, so the step is cut to the upper limit of 1.15.
    Zoom::stepZoom(state, Zoom::zoomStep);
    QCOMPARE(state.boards[0].zoomScale, 1.15);

    // Without an active board nothing changes.
    state.activeBoardID = QStringLiteral("other");
    Zoom::stepZoom(state, Zoom::zoomStep);
    QCOMPARE(state.boards[0].zoomScale, 1.15);
    // The stored board still has 1.15, but with no active board the zoom in force is the default.
    QCOMPARE(Zoom::zoomInForce(state), 1.0);
}

// The text cuts the fraction off and does not round. In binary, 1.15 x 100 comes out a hair below
// 115 and so reads 114, while 0.28 x 100 comes out a hair above 28 and keeps its number.
void CanvasToolbarTest::percentTruncates_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("text");
    QTest::newRow("lowest") << 0.28 << "28 percent";
    QTest::newRow("1.15 lies just below 115") << 1.15 << "114 percent";
    QTest::newRow("0.88") << 0.88 << "88 percent";
    QTest::newRow("no board") << 1.0 << "100 percent";
}

void CanvasToolbarTest::percentTruncates()
{
    QFETCH(double, zoom);
    QFETCH(QString, text);
    QCOMPARE(Zoom::percentText(zoom), text);
}

void CanvasToolbarTest::fitZoomsAndShiftsToTheMargin()
{
    // One item: the zoom clamps at 1.15 and the union's corner moves to 44 / zoom.
    WritingAssemblyBoard single = boardOf({boardItem("a", 1000, 500)});
    // A position is the centre of a 340 x 42 tile, so this tile's corner is at (1000 - 170, 500 -
    // 21) = (830, 479). The margin of 44 is measured on the screen; in board units it is 44 /
    // zoom, which is why the zoom has to be settled before the shift.
    Zoom::fit(single, QSizeF(1200, 800));
    QCOMPARE(single.zoomScale, 1.15);
    QCOMPARE(single.items[0].position, QPointF(1000 + 44 / 1.15 - 830, 500 + 44 / 1.15 - 479));

    // A board of 4000 x 3000 fits at the lowest zoom, not at 0.204.
    WritingAssemblyBoard large = boardOf({boardItem("a", 170, 21), boardItem("b", 3830, 2979)});
    // The margins leave 912 x 612, which gives 0.228 across and 0.204 down. Both lie below the
    // limit of 0.28. The union's corner is already at (0, 0), so the shift is the bare margin.
    Zoom::fit(large, QSizeF(1000, 700));
    QCOMPARE(large.zoomScale, 0.28);
    QCOMPARE(large.items[0].position, QPointF(44 / 0.28 + 170, 44 / 0.28 + 21));

    // Between the clamps the narrower axis decides: 1000 wide in 688.
    WritingAssemblyBoard wide = boardOf({boardItem("a", 170, 21), boardItem("b", 830, 121)});
    // Across, (776 - 88) / 1000 = 0.688; down, 612 / 142 is far above the upper limit and has no
    // say.
    Zoom::fit(wide, QSizeF(776, 700));
    QCOMPARE(wide.zoomScale, 0.688);

    // An empty board keeps its zoom.
    WritingAssemblyBoard empty = boardOf({});
    empty.zoomScale = 0.5;
    Zoom::fit(empty, QSizeF(1000, 700));
    QCOMPARE(empty.zoomScale, 0.5);
}

void CanvasToolbarTest::organizeLaysOutThenFits()
{
    WritingAssemblyBoard board = boardOf({boardItem("b", 900, 700), boardItem("a", 100, 100),
                                          boardItem("c", 5, 5, QStringLiteral("a"))});
    Zoom::organize(board, QSizeF(540, 640));
    // Laid out: a at (220, 160), its child at (310, 216), b 84 below at (220, 300);
    // the union 430 x 182 fits in 452 x 552 at 1.05116...
    const double zoom = 452.0 / 430.0;
    QCOMPARE(board.zoomScale, zoom);
    // The union runs from 220 - 170 = 50 across and 160 - 21 = 139 down, and the shift takes that
    // corner to the margin. The expected board keeps the list order b, a, c, although a is laid
    // out above b.
    const QPointF shift(44 / zoom - 50, 44 / zoom - 139);
    QCOMPARE(itemsDump(board), itemsDump(boardOf({boardItem("b", 220 + shift.x(), 300 + shift.y()),
                                                  boardItem("a", 220 + shift.x(), 160 + shift.y()),
                                                  boardItem("c", 310 + shift.x(), 216 + shift.y(), "a")})));
}

void CanvasToolbarTest::controlsAndTheirStates()
{
    CanvasFixture fixture;
    auto *title = fixture.control<QLabel>("writingAssembly.board.title");
    auto *count = fixture.control<QLabel>("writingAssembly.board.count");
    auto *fit = fixture.control("writingAssembly.board.fit");
    auto *organize = fixture.control("writingAssembly.board.organize");
    auto *zoomOut = fixture.control("writingAssembly.zoom.out");
    auto *zoomIn = fixture.control("writingAssembly.zoom.in");
    auto *slider = fixture.control<QSlider>("writingAssembly.zoom.slider");
    QCOMPARE(title->text(), QStringLiteral("Chapter One"));
    QCOMPARE(count->text(), QStringLiteral("0 on board"));
    QCOMPARE(fit->toolTip(), QStringLiteral("Fit Board Items"));
    QCOMPARE(organize->accessibleName(), QStringLiteral("Organize Board"));
    QCOMPARE(slider->accessibleName(), QStringLiteral("Board zoom"));
    QCOMPARE(slider->accessibleDescription(), QStringLiteral("100 percent"));
    // An empty board: nothing to fit or organize; zooming always works.
    QVERIFY(!fit->isEnabled() && !organize->isEnabled());
    QVERIFY(zoomOut->isEnabled() && zoomIn->isEnabled() && slider->isEnabled());

    // The controls are checked straight after the update, with no event loop in between, so the
    // toolbar has to refresh before updateState returns.
    fixture.session.updateState([](WritingAssemblyState &state) {
        state.boards[0].items = {boardItem("a", 100, 100), boardItem("b", 100, 300, QStringLiteral("a"))};
    });
    QCOMPARE(count->text(), QStringLiteral("2 on board"));
    QVERIFY(fit->isEnabled() && organize->isEnabled());

    zoomOut->click();
    QCOMPARE(fixture.board().zoomScale, 0.88);
    // The slider counts in thousandths of the zoom, so 0.88 stands at 880.
    QCOMPARE(slider->value(), 880);
    QCOMPARE(slider->accessibleDescription(), QStringLiteral("88 percent"));
    // The content's size is the board's 2400 x 1800 times the zoom of 0.88.
    QCOMPARE(fixture.canvas->content()->size(), QSize(2112, 1584));

    // No active board: the default title, no count, the default zoom.
    fixture.session.updateState([](WritingAssemblyState &state) { state.activeBoardID = QStringLiteral("none"); });
    QCOMPARE(title->text(), QStringLiteral("Writing Assembly"));
    // The canvas is not shown in this test, so isVisible would be false for every control.
    // isHidden tells whether the label itself was hidden.
    QVERIFY(count->isHidden());
    QVERIFY(!fit->isEnabled() && !organize->isEnabled());
    QVERIFY(zoomIn->isEnabled());
    QCOMPARE(slider->value(), 1000);
    slider->setValue(500);
    // With no active board the slider has nothing to write to. The fixture's board() would
    // dereference an empty result here, so the board is taken from the list.
    QCOMPARE(fixture.session.state().boards[0].zoomScale, 0.88);
}

void CanvasToolbarTest::everyChangeOfTheZoomInForceIsSaved()
{
    CanvasFixture fixture({boardItem("a", 1000, 500)});
    fixture.canvas->resize(800, 600);
    fixture.canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.canvas.get()));

    // The slider writes its value unchanged; the canvas saves it.
    fixture.control<QSlider>("writingAssembly.zoom.slider")->setValue(613);
    QCOMPARE(fixture.board().zoomScale, 0.613);
    QCOMPARE(fixture.savedZoom(), 0.613);

    // The step starts from the slider's uneven value, 0.613 + 0.12 = 0.733, and does not snap to a
    // grid of steps.
    fixture.control("writingAssembly.zoom.in")->click();
    QCOMPARE(fixture.savedZoom(), 0.733);

    // Fit measures the viewport of the scroll area.
    const QSizeF viewport = fixture.canvas->viewportSize();
    QCOMPARE(viewport, QSizeF(fixture.canvas->scrollArea()->viewport()->size()));
    fixture.control("writingAssembly.board.fit")->click();
    // A single tile reaches the upper limit in any viewport at least 479 wide and 137 high, so the
    // expected position does not depend on the exact size of the viewport.
    QCOMPARE(fixture.board().zoomScale, 1.15);
    QCOMPARE(fixture.board().items[0].position, QPointF(1000 + 44 / 1.15 - 830, 500 + 44 / 1.15 - 479));
    // Fit moves the items as well as changing the zoom, so the shifted position has to reach the
    // disk too.
    settleSession(fixture.session);
    QCOMPARE(WritingAssemblyPersistence::load(fixture.vault.path()).activeBoard()->items[0].position,
             fixture.board().items[0].position);
}

void CanvasToolbarTest::wideOrCompactByWidth()
{
    CanvasFixture fixture;
    auto *toolbar = fixture.canvas->toolbar();
    auto *slider = fixture.control<QSlider>("writingAssembly.zoom.slider");
    fixture.canvas->resize(900, 500);
    fixture.canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.canvas.get()));
    QVERIFY(!toolbar->isCompact());
    QCOMPARE(slider->width(), 140);
    const int wideHeight = toolbar->height();

    fixture.canvas->resize(330, 500);
    // The switch and the new height may arrive with later layout events, hence the waiting checks.
    // The compact form puts the controls on two rows, which makes the toolbar taller than the
    // height kept above.
    QTRY_VERIFY(toolbar->isCompact());
    QCOMPARE(slider->width(), 96);
    QTRY_VERIFY(toolbar->height() > wideHeight);
    // Both rows stay inside the toolbar.
    const QRect zoomIn = fixture.control("writingAssembly.zoom.in")->geometry();
    QVERIFY(zoomIn.right() <= toolbar->width());
}

void CanvasToolbarTest::aTitleWithLineBreaksStaysOnOneLine_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("line feed") << QStringLiteral("Draft\nTwo");
    QTest::newRow("carriage return and line feed") << QStringLiteral("Draft\r\nTwo");
    QTest::newRow("vertical tab") << QStringLiteral("Draft\u000BTwo");
    QTest::newRow("next line") << QStringLiteral("Draft\u0085Two");
    QTest::newRow("line separator") << QStringLiteral("Draft\u2028Two");
    QTest::newRow("paragraph separator") << QStringLiteral("Draft\u2029Two");
    QTest::newRow("tab") << QStringLiteral("Draft\tTwo");
}

// A title pasted into the name field keeps its line breaks. The toolbar
// shows it as the same title with a blank for each break, and reads it out
// as stored.
void CanvasToolbarTest::aTitleWithLineBreaksStaysOnOneLine()
{
    QFETCH(QString, title);
    CanvasFixture fixture;
    fixture.canvas->resize(900, 500);
    fixture.canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.canvas.get()));
    auto *label = fixture.control<QLabel>("writingAssembly.board.title");
    const auto showTitle = [&](const QString &shown) {
        fixture.session.updateState([&](WritingAssemblyState &state) { state.boards[0].title = shown; });
        // Twice: the label's new size reaches the toolbar's layout first.
        QCoreApplication::sendPostedEvents();
        // Without this second round the picture could be taken at the width of the title shown
        // before.
        QCoreApplication::sendPostedEvents();
        return label->grab().toImage();
    };
    QString blanks = title;
    // One blank replaces one character, so a carriage return with its line feed becomes two
    // blanks. U+0085 and the two Unicode separators lie above the control range below 0x20 and
    // have to be named.
    for (QChar &c : blanks) {
        if (c.unicode() < 0x20 || c.unicode() == 0x85 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // Both pictures come from the same label in the same window, so font and scale cannot make
    // them differ. The stored title is shown last, because the accessible name is read from the
    // label afterwards.
    const QImage expected = showTitle(blanks);
    const QImage shown = showTitle(title);
    QCOMPARE(shown.size(), expected.size());
    QVERIFY(shown == expected);
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), title);
}

QTEST_MAIN(CanvasToolbarTest)
#include "tst_canvas_toolbar.moc"
