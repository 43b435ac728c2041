#include "mainbox/MainBoxResultDelegate.h"
#include "mainbox/MainBoxWorkspaceView.h"
#include "search/CardFieldSearch.h"
#include "ui/ContentUnavailableView.h"
#include "workbench/MainBoxSearch.h"

#include "support/MouseArrivals.h"
#include "support/ShownText.h"
#include "support/TestCards.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

VaultIndex indexOf(QList<ZettelCard> placed, QList<LiteratureNote> notes = {})
{
    VaultIndexSources sources;
    sources.placedCards = std::move(placed);
    sources.literatureNotes = std::move(notes);
    return buildVaultIndex(sources);
}

struct Host {
    MainBoxWorkspaceView workspace;
    QString filter;
    MainBoxFocusMode mode = MainBoxFocusMode::search;
    std::optional<CardFieldItem::ID> selection;
    VaultIndex index;
    QList<CardFieldItem> pinToggles;
    // When set, the results come from it as in the window: while it
    // searches, the rows show the results found last.
    MainBoxSearch *search = nullptr;

    void render()
    {
        MainBoxBrowserInputs inputs;
        inputs.vaultIndex = index;
        inputs.results = search ? search->resultsOrLatest(filter.trimmed(), index)
                                : CardFieldSearch::searchRecords(filter.trimmed(), index);
        inputs.togglePinnedItem = [this](const CardFieldItem &item) { pinToggles.append(item); };
        inputs.filterText = {[this] { return filter; }, [this](const QString &text) { filter = text; }};
        inputs.focusMode = {[this] { return mode; }, [this](const MainBoxFocusMode &value) { mode = value; }};
        inputs.selectedItemID = {[this] { return selection; },
                                 [this](const std::optional<CardFieldItem::ID> &id) { selection = id; }};
        workspace.update(inputs);
    }
    MainBoxGlobalBrowser *browser() const { return workspace.browser(); }
};

} // namespace

class WorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void placeholderForAVaultWithoutCards();
    void headerAndEmptyStates_data();
    void headerAndEmptyStates();
    void choosingARowHandsTheKeyboardToTheList();
    void aRowActsOnItsCardAsTheIndexHoldsItNow_data();
    void aRowActsOnItsCardAsTheIndexHoldsItNow();
};

void WorkspaceTest::placeholderForAVaultWithoutCards()
{
    Host host;
    host.render();
    QVERIFY(!host.browser());
    QCOMPARE(host.workspace.currentWidget()->metaObject()->className(), "sarvinel::NoCardsView");
    // A single literature note is enough for the browser; the unprefixed
    // search covers placed and inbox cards only, so nothing is listed.
    host.index = indexOf({}, {literatureNote(QStringLiteral("smith2020"), QStringLiteral("Smith"))});
    host.render();
    QVERIFY(host.browser());
    QCOMPARE(host.browser()->headerLine()->text(), QStringLiteral("All cards"));
    QCOMPARE(host.browser()->noMatchesView()->description(), QStringLiteral("No matching cards in this search scope."));
}

void WorkspaceTest::headerAndEmptyStates_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("emptyLine"); // empty: the list is shown
    QTest::newRow("blank filter") << " \n " << "All cards" << "";
    QTest::newRow("one match") << "alpha" << "1 matches" << "";
    QTest::newRow("no match") << "  gamma ray " << "0 matches"
                              << "Press Return to create an inbox card titled \"gamma ray\".";
    // The title the card would get, as typed, though it reads as HTML.
    QTest::newRow("no match, a title with tags") << "<b>Draft</b> & <div>" << "0 matches"
                                                << "Press Return to create an inbox card titled \"<b>Draft</b> & <div>\".";
    QTest::newRow("excluded terms only") << "-alpha -beta" << "0 matches" << "No matching cards in this search scope.";
    QTest::newRow("scope prefix") << "pending:gamma" << "0 matches" << "No matching cards in this search scope.";
}

void WorkspaceTest::headerAndEmptyStates()
{
    QFETCH(QString, filter);
    QFETCH(QString, header);
    QFETCH(QString, emptyLine);
    Host host;
    host.index = indexOf({placedCard(QStringLiteral("1"), QStringLiteral("Alpha")),
                          placedCard(QStringLiteral("2"), QStringLiteral("Beta"))});
    host.filter = filter;
    host.render();
    MainBoxGlobalBrowser *browser = host.browser();
    QCOMPARE(browser->headerLine()->text(), header);
    QCOMPARE(browser->noMatchesView()->isVisibleTo(&host.workspace), !emptyLine.isEmpty());
    if (!emptyLine.isEmpty()) {
        QCOMPARE(browser->noMatchesView()->description(), emptyLine);
        QLabel *line = nullptr;
        for (QLabel *label : browser->noMatchesView()->findChildren<QLabel *>()) {
            if (label->text() == emptyLine)
                line = label;
        }
        QCOMPARE(shownText(line), emptyLine);
    } else
        QCOMPARE(browser->resultTable()->model()->rowCount(),
                 int(CardFieldSearch::searchRecords(filter.trimmed(), host.index).size()));
}

void WorkspaceTest::choosingARowHandsTheKeyboardToTheList()
{
    Host host;
    host.index = indexOf({placedCard(QStringLiteral("1"), QStringLiteral("Alpha")),
                          placedCard(QStringLiteral("2"), QStringLiteral("Beta"))});
    host.render();
    host.workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.workspace));
    QAbstractItemView *view = host.browser()->resultTable()->view();
    view->selectionModel()->setCurrentIndex(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(host.selection, std::optional(CardFieldItem::ID::placed(cardPath(QStringLiteral("2--card.md")))));
    QCOMPARE(host.mode, MainBoxFocusMode::resultList);
    host.render();
    QTRY_VERIFY(view->hasFocus());
}

void WorkspaceTest::aRowActsOnItsCardAsTheIndexHoldsItNow_data()
{
    QTest::addColumn<bool>("onPinButton"); // else on the row itself
    QTest::addColumn<bool>("renamed"); // else removed
    QTest::newRow("pin button, file renamed") << true << true;
    QTest::newRow("pin button, card removed") << true << false;
    QTest::newRow("row, file renamed") << false << true;
    QTest::newRow("row, card removed") << false << false;
}

// While a large vault is searched beside the window, the rows show the
// results found last. A refresh may meanwhile have renamed a card's file
// (another program did) or removed the card: a click on its row goes to
// the card as the index holds it now, or nowhere.
void WorkspaceTest::aRowActsOnItsCardAsTheIndexHoldsItNow()
{
    QFETCH(bool, onPinButton);
    QFETCH(bool, renamed);
    const ZettelCard one = placedCard(QStringLiteral("1"), QStringLiteral("Alpha"), {}, QStringLiteral("UUID-ONE"));
    const ZettelCard two = placedCard(QStringLiteral("2"), QStringLiteral("Beta"), {}, QStringLiteral("UUID-TWO"));
    const ZettelCard twoRenamed = placedCard(QStringLiteral("2"), QStringLiteral("Beta"), {}, QStringLiteral("UUID-TWO"),
        QStringLiteral("2--beta.md"));
    MainBoxSearch search(0);
    Host host;
    host.search = &search;
    host.index = indexOf({one, two});
    // The pin button shows on the selected row; a click on a row chooses it.
    const CardFieldItem::ID selected = CardFieldItem::ID::placed((onPinButton ? two : one).id);
    host.selection = selected;
    QSignalSpy arrived(&search, &MainBoxSearch::resultsArrived);
    host.render();
    QVERIFY(arrived.wait());
    host.render();
    host.workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.workspace));
    MainBoxResultTable *table = host.browser()->resultTable();
    QCOMPARE(table->model()->rowCount(), 2);

    host.index = renamed ? indexOf({one, twoRenamed}) : indexOf({one});
    host.render();
    QVERIFY(!search.results(QString(), host.index));
    const QRect row = table->view()->visualRect(table->model()->index(1));
    MouseArrivals arrivals(table->view()->viewport());
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
        onPinButton ? MainBoxResultDelegate::pinButtonRect(row).center() : row.center());
    QCOMPARE(arrivals.take(), (QStringList{"press", "release"}));

    const CardFieldItem::ID held = CardFieldItem::ID::placed(twoRenamed.id);
    if (onPinButton) {
        QCOMPARE(host.pinToggles.size(), renamed ? 1 : 0);
        if (renamed)
            QCOMPARE(host.pinToggles.first().id(), held);
        QCOMPARE(host.selection, std::optional(selected));
    } else {
        QVERIFY(host.pinToggles.isEmpty());
        QCOMPARE(host.selection, std::optional(renamed ? held : selected));
        // The gone card's row is drawn as chosen no longer than the click's
        // turn: the selected one is highlighted again. The gone one used to
        // keep the highlight until the search's results came.
        if (!renamed) {
            QTRY_COMPARE(table->model()->highlightedItemID(), std::optional(selected));
            QCOMPARE(table->view()->selectionModel()->selectedRows(), QModelIndexList{table->model()->index(0)});
        }
    }
}

QTEST_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
