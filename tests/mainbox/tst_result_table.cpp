#include "mainbox/MainBoxResultTable.h"
#include "mainbox/MainBoxResultDelegate.h"
#include "mainbox/MainBoxResultTexts.h"
#include "vault/CardOperationError.h"

#include "support/KeyArrivals.h"
#include "support/ShownText.h"
#include "support/TestCards.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

QList<CardFieldItem> placedItems(int count)
{
    QList<CardFieldItem> items;
    for (int i = 1; i <= count; ++i)
        items.append(CardFieldItem(placedCard(QString::number(i), QStringLiteral("Card %1").arg(i),
                                              QStringLiteral("Body %1").arg(i))));
    return items;
}

// A result table with a host that records what the table asked for.
struct Host {
    QWidget window;
    MainBoxResultTable table{&window};
    MainBoxResultTableInputs inputs;
    std::optional<ID> selection;
    QStringList calls;
    QList<QList<int>> changedRows; // rows of each dataChanged signal
    int resets = 0;

    explicit Host(int count)
    {
        window.resize(500, 4 * 54 + 2);
        table.view()->setGeometry(0, 0, 500, 4 * 54 + 2);
        inputs.items = placedItems(count);
        inputs.selectedItemID = {[this] { return selection; }, [this](const std::optional<ID> &id) { selection = id; }};
        inputs.selectItem = [this](const ID &id) { calls << QStringLiteral("select ") + id.id.section('/', -1); };
        inputs.togglePinnedItem = [this](const CardFieldItem &item) { calls << QStringLiteral("pin ") + item.title(); };
        inputs.moveUp = [this] { calls << QStringLiteral("up"); };
        inputs.moveDown = [this] { calls << QStringLiteral("down"); };
        QObject::connect(table.model(), &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(table.model(), &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             QList<int> rows;
                             for (int row = from.row(); row <= to.row(); ++row)
                                 rows << row;
                             changedRows << rows;
                         });
    }

    MainBoxResultRenderUpdate render()
    {
        changedRows.clear();
        return table.update(inputs);
    }
    void highlight(int row)
    {
        selection = inputs.items[row].id();
        inputs.highlightedItemID = selection;
    }
    int selectedRow() const
    {
        const QModelIndexList rows = table.view()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    QString shown(int row, int role) const { return table.model()->index(row).data(role).toString(); }
};

QSet<int> rows(std::initializer_list<int> list)
{
    return QSet<int>(list);
}

} // namespace

class ResultTableTest : public QObject {
    Q_OBJECT

private slots:
    void snippets_data();
    void snippets();
    void identifiersByKind();
    void indexTooltips();
    void indexMarkToolTipShowsTermsAsWritten();
    void rendersReloadOnlyWhatChanged();
    void aRowKeptAsShownHoldsOnlyItsSnippet();
    void pinChangesReloadTheHighlightedRowToo();
    void highlightIsMirroredWithoutEcho();
    void userSelectionReachesTheHostOnce();
    void keys();
    void requestsAreCarriedOutOnce();
    void centringClampsToTheListEnds();
    void pinButtonsAndTheirRows();
    void aTabInALongTitleOrExcerptDoesNotCutItShort();
};

void ResultTableTest::snippets_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("snippet");
    QTest::newRow("first line") << "First\nSecond" << "First";
    QTest::newRow("blank first line") << "   \n  Second line  \nThird" << "Second line";
    QTest::newRow("carriage returns") << "\r\n\rAfter breaks" << "After breaks";
    QTest::newRow("line separator") << QStringLiteral("\u2028\u2029Para") << "Para";
    QTest::newRow("vertical tab, form feed, next line")
        << QStringLiteral("\u000B\u000C\u0085 Text \u0085More") << "Text";
    QTest::newRow("a lone surrogate is kept") << QStringLiteral("\n") + QChar(0xD800) + QStringLiteral("x\ny")
                                              << QString(QChar(0xD800)) + QStringLiteral("x");
    QTest::newRow("empty body gives the file name") << "" << "7--card.md";
    QTest::newRow("blank lines give the file name") << " \n\t\n" << "7--card.md";
}

void ResultTableTest::snippets()
{
    QFETCH(QString, body);
    QFETCH(QString, snippet);
    QCOMPARE(resultSnippet(CardFieldItem(placedCard(QStringLiteral("7"), QStringLiteral("T"), body))), snippet);
}

void ResultTableTest::identifiersByKind()
{
    const CardFieldItem placed(placedCard(QStringLiteral("4a/1"), QStringLiteral("Title")));
    QCOMPARE(resultAccessibilityIdentifier(placed), QStringLiteral("mainBox.globalCard.4a/1"));
    QCOMPARE(resultAccessibilityLabel(placed), QStringLiteral("4a/1, Title, Placed"));
    const CardFieldItem inbox(inboxCard(QStringLiteral("20240101120000--idea.md"), QStringLiteral("Idea")));
    QCOMPARE(resultAccessibilityIdentifier(inbox),
             QStringLiteral("mainBox.globalUnplaced.") + cardPath(QStringLiteral("20240101120000--idea.md")));
    QCOMPARE(resultKindLabel(inbox.kind()), QStringLiteral("Inbox"));
    // Citekeys are made identifier-safe: one "-" per character that is no letter or digit.
    QCOMPARE(resultAccessibilityIdentifier(CardFieldItem(literatureNote(QStringLiteral("?!"), {}, {},
                                                                        QStringLiteral("q.md")))),
             QStringLiteral("mainBox.globalLiterature.--"));
    QCOMPARE(resultAccessibilityIdentifier(CardFieldItem(literatureNote(QString(), {}, {}, QStringLiteral("e.md")))),
             QStringLiteral("mainBox.globalLiterature.note"));
    const CardFieldItem pending(pendingNote(QStringLiteral("p.md"), QStringLiteral("src"), QStringLiteral("smith 2020")));
    QCOMPARE(resultAccessibilityIdentifier(pending), QStringLiteral("mainBox.globalPendingLiterature.")
                                                         + accessibilityIdentifierComponent(pending.displayID(),
                                                                                            QStringLiteral("note")));
}

void ResultTableTest::indexTooltips()
{
    const QList<QString> two{QStringLiteral("Memory"), QStringLiteral("Learning")};
    QCOMPARE(indexStatusTooltip({}, QStringLiteral("Memory")), std::nullopt);
    QCOMPARE(indexStatusTooltip(two, std::nullopt), std::optional(QStringLiteral("Indexed under: Memory, Learning")));
    const QList<QString> six{"a", "b", "c", "d", "e", "f"};
    QCOMPARE(indexStatusTooltip(six, QString()), std::optional(QStringLiteral("Indexed under: a, b, c, d, +2 more")));
    // Equal but for case, diacritics and blanks: named as stored.
    const QList<QString> stored{QStringLiteral("Other"), QStringLiteral(" Café ")};
    QCOMPARE(indexStatusTooltip(stored, QStringLiteral("  CAFE")), std::optional(QStringLiteral("Indexed under  Café ")));
    QCOMPARE(indexStatusTooltip(stored, QStringLiteral("tea")), std::optional(QStringLiteral("Indexed under: Other,  Café ")));
}

void ResultTableTest::indexMarkToolTipShowsTermsAsWritten()
{
    Host host(1);
    host.inputs.indexMembershipsByItemID.insert(host.inputs.items[0].id(), {QStringLiteral("<b>R&D</b> <div>")});
    host.render();
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QAbstractItemView *view = host.table.view();
    const QRect row = view->visualRect(view->model()->index(0, 0));
    QCOMPARE(shownToolTip(view->viewport(), MainBoxResultDelegate::indexStatusRect(row).center()),
        QStringLiteral("Indexed under: <b>R&D</b> <div>"));
}

void ResultTableTest::rendersReloadOnlyWhatChanged()
{
    Host host(5);
    host.highlight(1);
    QVERIFY(host.render().reloadsAllRows);
    QCOMPARE(host.resets, 1);
    // The same render again changes nothing.
    QCOMPARE(host.render(), MainBoxResultRenderUpdate());
    QVERIFY(host.changedRows.isEmpty());

    // A body edit of the highlighted card keeps its row (and its snippet) as
    // it was; a body edit of another card and a title edit of the
    // highlighted one reload their rows.
    host.inputs.items[1] = CardFieldItem(placedCard("2", "Card 2", "Edited body"));
    host.inputs.items[3] = CardFieldItem(placedCard("4", "Card 4", "Edited body"));
    MainBoxResultRenderUpdate update = host.render();
    QCOMPARE(update.rowsToReload, rows({3}));
    QCOMPARE(host.shown(1, MainBoxResultModel::SnippetRole), QStringLiteral("Body 2"));
    QCOMPARE(host.shown(3, MainBoxResultModel::SnippetRole), QStringLiteral("Edited body"));
    host.inputs.items[1] = CardFieldItem(placedCard("2", "Renamed", "Edited body"));
    QCOMPARE(host.render().rowsToReload, rows({1}));
    QCOMPARE(host.shown(1, MainBoxResultModel::SnippetRole), QStringLiteral("Edited body"));

    // A new order of the same cards reloads everything.
    std::swap(host.inputs.items[0], host.inputs.items[4]);
    QVERIFY(host.render().reloadsAllRows);
    QCOMPARE(host.resets, 2);
    // The reset cleared the list's selection; the highlighted row is selected again.
    QCOMPARE(host.selectedRow(), 1);
    QVERIFY(host.calls.isEmpty());
}

void ResultTableTest::aRowKeptAsShownHoldsOnlyItsSnippet()
{
    // The highlighted card's row keeps its snippet while the body is edited,
    // but not the earlier card: that held the whole earlier body, megabytes
    // for a long card, beside the index's.
    Host host(3);
    host.highlight(1);
    QString earlierBody = QStringLiteral("First line\n") + QString(1000, u'x');
    host.inputs.items[1] = CardFieldItem(placedCard("2", "Card 2", earlierBody));
    host.render();
    host.inputs.items[1] = CardFieldItem(placedCard("2", "Card 2", "Edited body"));
    QCOMPARE(host.render().rowsToReload, QSet<int>());
    QCOMPARE(host.shown(1, MainBoxResultModel::SnippetRole), QStringLiteral("First line"));
    QVERIFY(earlierBody.isDetached());

    // Once the row is reloaded it shows the card as it is.
    host.inputs.items[1] = CardFieldItem(placedCard("2", "Renamed", "Edited body"));
    QCOMPARE(host.render().rowsToReload, rows({1}));
    QCOMPARE(host.shown(1, MainBoxResultModel::SnippetRole), QStringLiteral("Edited body"));
}

void ResultTableTest::pinChangesReloadTheHighlightedRowToo()
{
    Host host(5);
    host.highlight(2);
    host.render();
    host.inputs.pinnedItemIDs = {host.inputs.items[4].id()};
    QCOMPARE(host.render().rowsToReload, rows({2, 4}));
    QVERIFY(host.table.model()->index(4).data(MainBoxResultModel::PinnedRole).toBool());
    QCOMPARE(host.render().rowsToReload, QSet<int>());
}

void ResultTableTest::highlightIsMirroredWithoutEcho()
{
    Host host(5);
    host.highlight(0);
    host.render();
    host.highlight(3);
    const MainBoxResultRenderUpdate update = host.render();
    QVERIFY(update.rowsToReload.isEmpty());
    QCOMPARE(update.selectionRowsToRefresh, rows({0, 3}));
    QCOMPARE(host.selectedRow(), 3);
    QCOMPARE(host.table.view()->currentIndex().row(), 3);
    QVERIFY(host.shown(3, MainBoxResultModel::HighlightedRole) == QLatin1String("true"));
    // The painted Index mark is described on its row, with the terms its
    // tool tip names.
    host.inputs.indexMembershipsByItemID.insert(host.inputs.items[3].id(),
        {QStringLiteral("Memory"), QStringLiteral("Learning")});
    host.render();
    QCOMPARE(host.shown(3, Qt::AccessibleDescriptionRole), QStringLiteral("selected, Indexed under active index term, Indexed under: Memory, Learning"));
    QCOMPARE(host.shown(0, Qt::AccessibleDescriptionRole), QString());
    // An unlisted highlight clears the list's selection.
    host.inputs.highlightedItemID = ID::placed(QStringLiteral("/elsewhere.md"));
    host.render();
    QCOMPARE(host.selectedRow(), -1);
    QVERIFY(host.calls.isEmpty());
}

void ResultTableTest::userSelectionReachesTheHostOnce()
{
    Host host(5);
    host.highlight(1);
    host.render();
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.table.view()->selectionModel()->setCurrentIndex(host.table.model()->index(2),
                                                         QItemSelectionModel::ClearAndSelect);
    QCOMPARE(host.calls, QStringList{"select 3--card.md"});
    // Shown as chosen at once, before the host renders again.
    QCOMPARE(host.shown(2, MainBoxResultModel::HighlightedRole), QStringLiteral("true"));
    QCOMPARE(host.shown(1, MainBoxResultModel::HighlightedRole), QStringLiteral("false"));
    // Choosing the row the selection already holds tells the host nothing.
    host.selection = host.inputs.items[4].id();
    host.table.view()->selectionModel()->setCurrentIndex(host.table.model()->index(4),
                                                         QItemSelectionModel::ClearAndSelect);
    QCOMPARE(host.calls.size(), 1);
}

// While the result list owns the keyboard its keys are the workbench's,
// decoded by the key monitor, and a vertical move goes to the selection;
// without the keyboard the list's standard keys apply.
void ResultTableTest::keys()
{
    Host host(3);
    host.inputs.isKeyboardActive = true;
    host.render();
    host.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    host.table.view()->setFocus();
    QVERIFY(host.table.view()->respondToVerticalMove(VerticalMove::down));
    QCOMPARE(host.calls, QStringList{"down"});

    host.calls.clear();
    host.inputs.isKeyboardActive = false;
    host.render();
    KeyArrivals arrivals(host.table.view());
    QTest::keyClick(host.table.view(), Qt::Key_Down);
    QTest::keyClick(host.table.view(), Qt::Key_Return);
    QCOMPARE(host.calls, QStringList{"select 2--card.md"});
    // Return reached the list and asked for nothing more.
    QCOMPARE(arrivals.take(), (QStringList{"Down kept", "Return passed on"}));
}

void ResultTableTest::requestsAreCarriedOutOnce()
{
    Host host(40);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    QScrollBar *bar = host.table.view()->verticalScrollBar();
    auto *elsewhere = new QLineEdit(&host.window);
    elsewhere->show();
    elsewhere->setFocus();
    // A focus request with no row to act on is spent without taking focus.
    host.inputs.focusRequest = 1;
    host.render();
    QVERIFY(!host.table.view()->hasFocus());
    host.inputs.focusRequest = 0;

    host.inputs.scrollTargetID = host.inputs.items[30].id();
    host.inputs.scrollRequest = 1;
    host.render();
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);
    // The same counter again scrolls nothing.
    bar->setValue(0);
    host.render();
    QCOMPARE(bar->value(), 0);
    // A new recentre request centres the target row.
    host.inputs.recenterRequest = 1;
    host.render();
    const QRect rect = host.table.view()->visualRect(host.table.model()->index(30));
    QVERIFY(qAbs(rect.center().y() - host.table.view()->viewport()->height() / 2) <= 1);
    bar->setValue(0);
    host.render();
    QCOMPARE(bar->value(), 0);
}

void ResultTableTest::centringClampsToTheListEnds()
{
    Host host(40);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    host.render();
    QScrollBar *bar = host.table.view()->verticalScrollBar();
    host.table.view()->centerRow(0);
    QCOMPARE(bar->value(), 0);
    host.table.view()->centerRow(39);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bar->maximum(), 40 * 54 - host.table.view()->viewport()->height());
    // A list shorter than the visible area never scrolls.
    Host shortList(2);
    shortList.window.show();
    shortList.render();
    shortList.table.view()->centerRow(1);
    QCOMPARE(shortList.table.view()->verticalScrollBar()->value(), 0);
}

void ResultTableTest::pinButtonsAndTheirRows()
{
    Host host(2);
    host.inputs.items.append(CardFieldItem(inboxCard(QStringLiteral("i.md"), QStringLiteral("Inbox"))));
    host.highlight(2);
    host.inputs.pinnedItemIDs = {host.inputs.items[1].id()};
    host.render();
    const auto pinVisible = [&host](int row) {
        return host.table.model()->index(row).data(MainBoxResultModel::PinVisibleRole).toBool();
    };
    // Neither highlighted nor pinned: no button; pinned: "Unpin"; a
    // highlighted inbox card never has one.
    QVERIFY(!pinVisible(0));
    QVERIFY(pinVisible(1));
    QCOMPARE(host.shown(1, MainBoxResultModel::PinToolTipRole), QStringLiteral("Unpin"));
    QCOMPARE(host.shown(1, MainBoxResultModel::PinButtonIdentifierRole), QStringLiteral("mainBox.pinButton.2"));
    QVERIFY(!pinVisible(2));
    QCOMPARE(host.shown(0, MainBoxResultModel::PinButtonIdentifierRole), QString());

    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    const QRect row = host.table.view()->visualRect(host.table.model()->index(1));
    const QPoint onPin = MainBoxResultDelegate::pinButtonRect(row).center();
    QTest::mouseClick(host.table.view()->viewport(), Qt::LeftButton, {}, onPin);
    // The button pins; it does not choose the row.
    QCOMPARE(host.calls, QStringList{"pin Card 2"});

    // Where a row shows no button a click chooses the row, which then shows
    // its button under the pointer: that click does not pin as well.
    host.calls.clear();
    const QRect plainRow = host.table.view()->visualRect(host.table.model()->index(0));
    QTest::mouseClick(host.table.view()->viewport(), Qt::LeftButton, {},
        MainBoxResultDelegate::pinButtonRect(plainRow).center());
    QCOMPARE(host.calls, QStringList{"select 1--card.md"});
}

// A tab is drawn as a blank; a row that measured it as a tab stop cut a
// long title or excerpt several words before its end.
void ResultTableTest::aTabInALongTitleOrExcerptDoesNotCutItShort()
{
    Host host(1);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QAbstractItemView *view = host.table.view();
    const auto rowShowing = [&](const QString &gap) {
        const QString words = QStringLiteral("word ").repeated(40);
        host.inputs.items = {CardFieldItem(placedCard(QStringLiteral("1"), QStringLiteral("Chapter:") + gap + words,
            QStringLiteral("Term:") + gap + words))};
        host.render();
        return view->viewport()->grab(view->visualRect(view->model()->index(0, 0))).toImage();
    };
    const QImage expected = rowShowing(QStringLiteral(" "));
    QVERIFY(rowShowing(QStringLiteral("\t")) == expected);
}

QTEST_MAIN(ResultTableTest)
#include "tst_result_table.moc"
