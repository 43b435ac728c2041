#include "workbench/MainBoxFocusMovement.h"
#include "workbench/WorkbenchState.h"

#include "support/TestCards.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

const ID first = ID::placed(cardPath(QStringLiteral("1--card.md")));
const ID second = ID::placed(cardPath(QStringLiteral("2--card.md")));
const ID third = ID::placed(cardPath(QStringLiteral("3--card.md")));

// Three placed cards; "alpha" finds the first two.
VaultIndex threeCards()
{
    VaultIndexSources sources;
    sources.placedCards = {placedCard(QStringLiteral("1"), QStringLiteral("Alpha one")),
        placedCard(QStringLiteral("2"), QStringLiteral("Alpha two")),
        placedCard(QStringLiteral("3"), QStringLiteral("Beta three"))};
    return buildVaultIndex(sources);
}

struct Fixture {
    WorkbenchState state{std::nullopt};
    MainBoxSearch search;
    MainBoxFocusMovement movement{state, search};
    int inboxCardsCreated = 0;

    // 0: every search runs beside the main thread, as a large vault's does.
    explicit Fixture(qsizetype largestScopeSearchedAtOnce = 2048)
        : search(largestScopeSearchedAtOnce)
    {
        state.setVaultIndex(threeCards());
        movement.setCreateInboxCardFromFilter([this] { ++inboxCardsCreated; });
    }
};

} // namespace

class FocusMovementTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void movesClampWithoutWrapping();
    void typingMakesTheTopResultActive();
    void returnSelectsThenEntersTheBody();
    void returnOnAFilterWithoutResultsCreatesAnInboxCard();
    void clearSearchEmptiesTheQueryAndFocusesTheField();
    void selectionAfterRemoval();
    void bodySnapshotAsksForTheBodyAgain();
    void keysWhileSearchingActOnceTheResultsAreThere();
};

void FocusMovementTest::movesClampWithoutWrapping()
{
    Fixture f;
    // The top result is the active row, so Up stays on it.
    f.movement.moveResultSelection(MoveDirection::up);
    QCOMPARE(f.state.selectedCardFieldItemID(), std::optional(first));
    QCOMPARE(f.state.mainBoxFocusMode(), MainBoxFocusMode::resultList);
    QCOMPARE(f.state.mainBoxScrollTargetID(), std::optional(first));
    for (int move = 0; move < 3; ++move)
        f.movement.moveResultSelection(MoveDirection::down);
    QCOMPARE(f.state.selectedCardFieldItemID(), std::optional(third));
    f.movement.moveResultSelection(MoveDirection::up);
    QCOMPARE(f.state.selectedCardFieldItemID(), std::optional(second));
}

void FocusMovementTest::typingMakesTheTopResultActive()
{
    Fixture f;
    f.state.setSelectedItemID(second);
    f.state.setMainBoxFilterText(QStringLiteral("alpha "));
    // While typing, the top result is active, so Down selects the second row.
    QCOMPARE(f.movement.resultListSelection(), std::optional(first));
    f.movement.moveResultSelection(MoveDirection::down);
    QCOMPARE(f.state.selectedCardFieldItemID(), std::optional(second));
    // In the result list the user's own row stays active.
    QCOMPARE(f.movement.resultListSelection(), std::optional(second));
}

void FocusMovementTest::returnSelectsThenEntersTheBody()
{
    Fixture f;
    f.state.setMainBoxFilterText(QStringLiteral("beta"));
    f.movement.submitMainBoxFilter();
    QCOMPARE(f.state.selectedCardFieldItemID(), std::optional(third));
    QCOMPARE(f.state.mainBoxFocusMode(), MainBoxFocusMode::resultList);
    f.movement.submitMainBoxFilter();
    QCOMPARE(f.state.mainBoxFocusMode(), MainBoxFocusMode::body);
    QCOMPARE(f.state.pendingBodyFocusID(), std::optional(third));
    QCOMPARE(f.state.mainBoxFilterText(), QStringLiteral("beta"));
    QCOMPARE(f.inboxCardsCreated, 0);
}

void FocusMovementTest::returnOnAFilterWithoutResultsCreatesAnInboxCard()
{
    Fixture f;
    f.state.setMainBoxFilterText(QStringLiteral("gamma"));
    f.movement.submitMainBoxFilter();
    QCOMPARE(f.inboxCardsCreated, 1);
    // A query of excluded terms only, or with a scope, never creates one.
    for (const QString &filter : {QStringLiteral("-gamma"), QStringLiteral("pending:gamma")}) {
        f.state.setMainBoxFilterText(filter);
        QVERIFY(!f.movement.canCreateInboxCardFromFilter());
    }
}

void FocusMovementTest::clearSearchEmptiesTheQueryAndFocusesTheField()
{
    Fixture f;
    f.state.setMainBoxFilterText(QStringLiteral("alpha"));
    f.movement.focusResultList(false);
    f.movement.clearSearch();
    QCOMPARE(f.state.mainBoxFilterText(), QString());
    QCOMPARE(f.state.mainBoxFocusMode(), MainBoxFocusMode::search);
}

void FocusMovementTest::selectionAfterRemoval()
{
    Fixture f;
    QCOMPARE(f.movement.selectionAfterRemovingItem(first), std::optional(second));
    QCOMPARE(f.movement.selectionAfterRemovingItem(third), std::optional(second));
    f.state.setMainBoxFilterText(QStringLiteral("beta"));
    QCOMPARE(f.movement.selectionAfterRemovingItem(third), std::nullopt);
    // An unlisted item keeps the selection unless it is that item.
    f.state.setSelectedItemID(first);
    QCOMPARE(f.movement.selectionAfterRemovingItem(second), std::optional(first));
    QCOMPARE(f.movement.selectionAfterRemovingItem(first), std::nullopt);
}

void FocusMovementTest::bodySnapshotAsksForTheBodyAgain()
{
    Fixture f;
    f.state.setSelectedItemID(second);
    f.state.setMainBoxFocusMode(MainBoxFocusMode::resultList);
    WorkbenchFocusSnapshot snapshot;
    snapshot.focusMode = MainBoxFocusMode::body;
    f.movement.applyFocusSnapshot(snapshot);
    QCOMPARE(f.state.mainBoxFocusMode(), MainBoxFocusMode::body);
    QCOMPARE(f.state.pendingBodyFocusID(), std::optional(second));
    // A lost widget falls back on the mode's own focus routine.
    snapshot.focusMode = MainBoxFocusMode::title;
    f.movement.applyFocusSnapshot(snapshot);
    QCOMPARE(f.state.mainBoxFocusMode(), MainBoxFocusMode::title);
    QCOMPARE(f.state.pendingPlacedTitleFocusID(), std::optional(second.id));
}

void FocusMovementTest::keysWhileSearchingActOnceTheResultsAreThere()
{
    Fixture f(0);
    QSignalSpy arrived(&f.search, &MainBoxSearch::resultsArrived);
    f.state.setMainBoxFilterText(QStringLiteral("alpha"));
    // Down, Down and Return typed before the search is done: none is lost,
    // each acts on the results of "alpha", in the order typed.
    f.movement.moveResultSelection(MoveDirection::down);
    f.movement.moveResultSelection(MoveDirection::down);
    f.movement.submitMainBoxFilter();
    QCOMPARE(f.state.selectedCardFieldItemID(), std::nullopt);
    QVERIFY(arrived.wait());
    QCOMPARE(f.state.selectedCardFieldItemID(), std::optional(second));
    QCOMPARE(f.state.mainBoxFocusMode(), MainBoxFocusMode::body);
    QCOMPARE(f.state.pendingBodyFocusID(), std::optional(second));

    // Return on a filter typed on before the results came opens the top
    // result of the filter as it stands when they come.
    f.movement.focusSearchField();
    f.state.setMainBoxFilterText(QStringLiteral("alph"));
    f.movement.submitMainBoxFilter();
    f.state.setMainBoxFilterText(QStringLiteral("beta"));
    QTRY_COMPARE(f.state.selectedCardFieldItemID(), std::optional(third));
    QCOMPARE(f.state.mainBoxFocusMode(), MainBoxFocusMode::resultList);
    QCOMPARE(f.inboxCardsCreated, 0);
}

QTEST_MAIN(FocusMovementTest)
#include "tst_focus_movement.moc"
