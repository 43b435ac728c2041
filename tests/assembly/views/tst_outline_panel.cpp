#include "assembly/views/WritingAssemblyOutlineView.h"

#include "../BoardTesting.h"
#include "AssemblyViewTesting.h"
#include "support/ShownText.h"
#include "ui/ViewPalette.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using RowLayout = WritingAssemblyOutlineRowLayout;

} // namespace

class OutlinePanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void indentIsCapped();
    void numbersEndAtOneEdgeAndTitlesWrapTwice();
    void aTitleKeepsToTwoLinesAcrossItsLineEnds_data();
    void aTitleKeepsToTwoLinesAcrossItsLineEnds();
    void rowsFollowTheActiveBoard();
    void rowToolTipShowsTheTitleAsWritten();
    void rowsAreAsHighAsTheirTitlesAtTheListsWidth();
    void rowsNumberTangledItemsAsTheBoardDoes();
};

void OutlinePanelTest::indentIsCapped()
{
    const QList<double> indents{RowLayout::indent(0), RowLayout::indent(1), RowLayout::indent(2), RowLayout::indent(3),
                                RowLayout::indent(7)};
    QCOMPARE(indents, (QList<double>{0, 12, 24, 36, 36}));
}

void OutlinePanelTest::numbersEndAtOneEdgeAndTitlesWrapTwice()
{
    const QFont titleFont = ViewPalette::font(QFont(), ViewPalette::TextStyle::callout, QFont::Medium);
    const QFont idFont = ViewPalette::monospacedFont(QFont(), ViewPalette::TextStyle::caption, QFont::Medium);
    const RowLayout top = RowLayout::make(0, "A", "2", 260, titleFont, idFont);
    const RowLayout nested = RowLayout::make(1, "B", "1.10", 260, titleFont, idFont);
    // The number column is 50 wide after the indent, text right-aligned in it.
    QCOMPARE(top.numberRect, QRectF(0, 0, 50, top.numberRect.height()));
    QCOMPARE(nested.numberRect.left(), 12.0);
    QCOMPARE(nested.titleRect.left(), 12.0 + 50 + 8);

    const QString longTitle = QStringLiteral("A title long enough to need three lines in a narrow outline panel of "
                                             "the writing window");
    const RowLayout wrapped = RowLayout::make(0, longTitle, "4a1b2c3d4e5f6g7h8i9j10k11l12m", 200, titleFont, idFont);
    QCOMPARE(wrapped.titleText.count('\n'), 1);
    QVERIFY(wrapped.titleText.endsWith(QChar(0x2026)));
    QVERIFY(!wrapped.idText.contains('\n'));
    QVERIFY(wrapped.idRect.top() > wrapped.titleRect.bottom());
    QVERIFY(wrapped.height > top.height);
    // The height the list asks of every row is the one the row is drawn at.
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF idMetrics(idFont);
    QCOMPARE(RowLayout::heightOf(0, "A", 260, titleMetrics, idMetrics), top.height);
    QCOMPARE(RowLayout::heightOf(0, longTitle, 200, titleMetrics, idMetrics), wrapped.height);
    QCOMPARE(RowLayout::heightOf(0, "Two\nlines", 260, titleMetrics, idMetrics),
             RowLayout::make(0, "Two\nlines", "2", 260, titleFont, idFont).height);
}

void OutlinePanelTest::aTitleKeepsToTwoLinesAcrossItsLineEnds_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return") << QStringLiteral("\r");
    QTest::newRow("carriage return and line feed") << QStringLiteral("\r\n");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
}

// A title snapshot from a board file may hold line ends of any kind. The
// row breaks its title where the title does, shows no box for the break,
// and keeps to two lines, the second cut with "…"; the address stays on
// its one line.
void OutlinePanelTest::aTitleKeepsToTwoLinesAcrossItsLineEnds()
{
    QFETCH(QString, lineEnd);
    const QFont titleFont = ViewPalette::font(QFont(), ViewPalette::TextStyle::callout, QFont::Medium);
    const QFont idFont = ViewPalette::monospacedFont(QFont(), ViewPalette::TextStyle::caption, QFont::Medium);
    const QString title = QStringList{"One", "two", "three"}.join(lineEnd);
    const RowLayout row = RowLayout::make(0, title, "4a" + lineEnd + "1", 260, titleFont, idFont);
    QCOMPARE(row.titleText, QStringLiteral("One\ntwo") + QChar(0x2026));
    QCOMPARE(row.idText, QStringLiteral("4a") + QString(lineEnd.size(), u' ') + QStringLiteral("1"));
    QCOMPARE(RowLayout::heightOf(0, title, 260, QFontMetricsF(titleFont), QFontMetricsF(idFont)), row.height);
}

void OutlinePanelTest::rowsFollowTheActiveBoard()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    WritingAssemblyOutlineView outline(session);
    outline.resize(300, 400);
    outline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outline));
    auto *count = outline.findChild<QLabel *>("writingAssembly.outline.count");
    auto *empty = outline.findChild<QLabel *>("writingAssembly.outline.empty");
    QCOMPARE(count->text(), QStringLiteral("0"));
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("Drop cards on the board to build an outline."));

    // Two top-level cards and three children: five rows, numbered in
    // outline order, showing the stored title snapshots.
    session.updateState([](WritingAssemblyState &state) {
        state.boards[0].items = {boardItem("a", 100, 100, std::nullopt, 0, QStringLiteral("Stored A")),
                                 boardItem("b", 100, 400),
                                 boardItem("a1", 190, 150, QStringLiteral("a"), 0),
                                 boardItem("a2", 190, 200, QStringLiteral("a"), 1),
                                 boardItem("a2x", 280, 250, QStringLiteral("a2"), 0)};
    });
    QCOMPARE(count->text(), QStringLiteral("5"));
    QVERIFY(!empty->isVisible());
    QCOMPARE(outline.rowTexts(),
             (QStringList{"1 Stored A", "1.1 a1", "1.2 a2", "1.2.1 a2x", "2 b"}));
    QCOMPARE(outline.rowLayout(3).numberRect.left(), 24.0);
    // Rows are laid out in the outline's own fonts, not the list's.
    const QFont base = outline.list()->font();
    const RowLayout expected =
        RowLayout::make(1, "a1", "a1", outline.list()->viewport()->width(),
                        ViewPalette::font(base, ViewPalette::TextStyle::callout, QFont::Medium),
                        ViewPalette::monospacedFont(base, ViewPalette::TextStyle::caption, QFont::Medium));
    QCOMPARE(outline.rowLayout(1).titleRect, expected.titleRect);
    QCOMPARE(outline.rowLayout(1).idRect, expected.idRect);

    // Another board becomes active: its rows, or none.
    session.updateState([](WritingAssemblyState &state) {
        WritingAssemblyBoard other = boardOf({});
        other.id = QStringLiteral("other");
        state.boards.append(other);
        state.activeBoardID = QStringLiteral("other");
    });
    QCOMPARE(count->text(), QStringLiteral("0"));
    QVERIFY(outline.rowTexts().isEmpty());
    QVERIFY(empty->isVisible());
    QVERIFY(empty->geometry().top() < 80);

    // The first board loses a card and gets a long title while away: back
    // on it, the rows are its rows as they are now.
    session.updateState([](WritingAssemblyState &state) {
        state.boards[0].removeItem(QStringLiteral("a2x"));
        state.boards[0].items[1].cardReference.titleSnapshot =
            QStringLiteral("A title long enough to wrap in a narrow outline");
        state.activeBoardID = state.boards[0].id;
    });
    QCOMPARE(outline.rowTexts(), (QStringList{"1 Stored A", "1.1 a1", "1.2 a2",
                                              "2 A title long enough to wrap in a narrow outline"}));
    // Rows are laid out for the width they have now.
    outline.resize(1200, 400);
    QTRY_COMPARE(outline.rowLayout(3).titleText.count('\n'), 0);
    outline.resize(180, 400);
    QTRY_COMPARE(outline.rowLayout(3).titleText.count('\n'), 1);
}

void OutlinePanelTest::rowToolTipShowsTheTitleAsWritten()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    WritingAssemblyOutlineView outline(session);
    outline.resize(300, 400);
    outline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outline));
    const QString title = QStringLiteral("<b>Draft</b> of <div> & co");
    session.updateState([&](WritingAssemblyState &state) {
        state.boards[0].items = {boardItem("a", 100, 100, std::nullopt, 0, title)};
    });
    QListView *list = outline.list();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    QCOMPARE(shownToolTip(list->viewport(), row.center()), title);
}

// A title that fits one line of the list without its scroll bar takes two
// once the bar has come: the rows measured before it came must be measured
// again, or the second line is drawn over the next row. So must every row
// when the panel is narrowed.
void OutlinePanelTest::rowsAreAsHighAsTheirTitlesAtTheListsWidth()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    WritingAssemblyOutlineView outline(session);
    outline.resize(300, 400);
    outline.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outline));
    QListView *list = outline.list();

    // The list is the panel less its margins, and less the bar once rows
    // overflow it.
    const int wide = outline.width() - 2 * 14;
    const int narrow = wide - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const QFontMetricsF titleMetrics(ViewPalette::font(list->font(), ViewPalette::TextStyle::callout, QFont::Medium));
    const auto titleBetween = [&titleMetrics](double shorter, double longer) {
        QString title = QStringLiteral("Between");
        while (titleMetrics.horizontalAdvance(title) <= shorter)
            title += u'n';
        return titleMetrics.horizontalAdvance(title) <= longer ? title : QString();
    };
    // One line without the bar, two with it; one line until the panel is
    // narrowed to 180.
    const QString title = titleBetween(RowLayout::textWidth(0, narrow), RowLayout::textWidth(0, wide));
    const QString later = titleBetween(RowLayout::textWidth(0, narrow - 120), RowLayout::textWidth(0, narrow));
    QVERIFY(!title.isEmpty() && !later.isEmpty());

    // Each row starts where the one above it ends, 7 points further.
    const auto rowHeightsMatch = [&] {
        for (int row = 0; row < 12; ++row) {
            const int top = list->visualRect(list->model()->index(row, 0)).top();
            const int next = list->visualRect(list->model()->index(row + 1, 0)).top();
            if (next - top != int(std::ceil(outline.rowLayout(row).height)) + 7)
                return false;
        }
        return true;
    };
    session.updateState([&](WritingAssemblyState &state) {
        for (int index = 0; index < 60; ++index) {
            const std::optional<QString> own = index == 0 ? std::optional(title)
                                               : index == 1 ? std::optional(later)
                                                            : std::nullopt;
            state.boards[0].items.append(
                boardItem(QStringLiteral("c%1").arg(index), 100, 100 + 60 * index, std::nullopt, 0, own));
        }
    });
    QTRY_VERIFY(list->verticalScrollBar()->isVisible() && list->indexAt(QPoint(60, 5)).isValid());
    QCOMPARE(list->viewport()->width(), narrow);
    QCOMPARE(outline.rowLayout(0).titleText.count(u'\n'), 1);
    QTRY_VERIFY(rowHeightsMatch());

    outline.resize(outline.width() - 120, 400);
    QTRY_COMPARE(outline.rowLayout(1).titleText.count(u'\n'), 1);
    QTRY_VERIFY(rowHeightsMatch());
}

QTEST_MAIN(OutlinePanelTest)
// The rows number each item once per id and hand the numbers down: on
// damaged items that must still give what the board gives for each row,
// where a walk up meets a missing parent or goes round a loop.
void OutlinePanelTest::rowsNumberTangledItemsAsTheBoardDoes()
{
    const WritingAssemblyBoard board = tangledBoard();
    QStringList rows;
    for (const WritingAssemblyOutlineEntry &entry : writingAssemblyOutlineEntries(board))
        rows.append(QString(entry.depth * 2, u' ') + entry.number + u' ' + entry.zettelID);
    QCOMPARE(rows.join(u'\n'), outlineDump(board));
    // The top-level "y" is numbered as its first copy, inside the loop.
    QVERIFY(outlineDump(board).contains(QStringLiteral("\n2.2 y\n  2.2.1 c\n")));
}

#include "tst_outline_panel.moc"
