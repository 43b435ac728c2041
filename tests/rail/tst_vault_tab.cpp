/*
 * Checks the Vault tab's lists and rows: how ids in a projection become cards in the Recent, Main
 * Branches and Hubs sections, what a row shows in each, and how clicks and keys select a card. A
 * FakeVault supplies the cards by id and the id lists; setInputs() turns them into sections, which
 * the tests read back as text or find by identifier. Selection goes out through a binding that
 * just records the writes. Tests that use mouse or keyboard show the rail first, while the rest
 * work on widgets that are not shown.
 */
#include "rail/GlobalVaultContextRail.h"
#include "ui/RailSurfaces.h"
#include "support/TestCards.h"
#include "ui/Identifiers.h"

#include <QApplication>
#include <QStyleFactory>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// A fake index: the cards by id and the projection's three id lists.
struct FakeVault {
    // An id in the projection need not have an entry here; such ids stand for cards that are gone.
    QHash<QString, ZettelCard> cardsByID;
    VaultContextProjection projection;

    // Stores a copy and returns the id, ready to go into a projection list. The card appears in no
    // section until its id is listed there, and later changes to the caller's card do not reach
    // the vault.
    QString add(const ZettelCard &card)
    {
        cardsByID.insert(card.id, card);
        return card.id;
    }
};

// The occurrence sets repeated links to one target apart: linkTo("4a", 2) has the raw text [[4a]]
// and occurrence 2.
CardLinkReference linkTo(const QString &target, int occurrence)
{
    return {target, std::nullopt, QStringLiteral("[[") + target + QStringLiteral("]]"), occurrence};
}

// One section as text: its heading, then each row's address or the empty slot's text.
QStringList sectionTexts(const GlobalVaultContextRail &rail)
{
    QStringList texts;
    // Walks the whole rail, so the result holds the sections one after another. The order is that
    // of the child lists, not of screen positions. Parentheses keep an empty slot from reading
    // like a heading or an address.
    for (QWidget *child : rail.widget()->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<ContextSectionLabel *>(child))
            texts.append(label->text());
        else if (auto *row = qobject_cast<GlobalVaultRow *>(child))
            texts.append(row->content().card.zettelID);
        else if (auto *slot = qobject_cast<EmptyNeighborhoodSlot *>(child))
            texts.append(QLatin1Char('(') + slot->title() + QLatin1Char(')'));
    }
    return texts;
}

QString ids(const QList<GlobalVaultRowContent> &rows)
{
    QStringList addresses;
    for (const GlobalVaultRowContent &row : rows)
        addresses.append(row.card.zettelID);
    return addresses.join(u' ');
}

} // namespace

class VaultTabTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void emptyVault();
    void listsKeepFiveResolvedCards();
    void hubLinkCounts_data();
    void hubLinkCounts();
    void rowContentsByStyle();
    void aRecentRowShowsTheBodysFirstLine_data();
    void aRecentRowShowsTheBodysFirstLine();
    void aTabInALongTitleDoesNotCutItShort();
    void rowIdentifiersAndClicks();
    void aRefreshLeavesTheKeyboardOnItsRow();
};

void VaultTabTest::emptyVault()
{
    GlobalVaultContextRail rail({});
    rail.setInputs(QHash<QString, ZettelCard>(), VaultContextProjection());
    // Recent stays a bare heading when it has no cards; the other two sections show a placeholder.
    QCOMPARE(sectionTexts(rail), (QStringList{"RECENT", "MAIN BRANCHES", "(None)", "HUBS", "(No hub cards yet)"}));
    QVERIFY(findByIdentifier(&rail, QStringLiteral("mainBox.globalContextRail")));
}

void VaultTabTest::listsKeepFiveResolvedCards()
{
    FakeVault vault;
    QList<QString> roots;
    for (int number = 1; number <= 7; ++number) {
        roots.append(vault.add(placedCard(QString::number(number))));
        // An id the index no longer holds counts for nothing.
        if (number == 2)
            roots.append(QStringLiteral("/vault/cards/gone.md"));
    }
    // The list is now 1, 2, gone, 3, 4, 5, 6, 7. The missing id has to be dropped before the limit
    // of five applies: counted the other way round, the result would be 1 2 3 4.
    vault.projection.rootCardIDs = roots;
    // at(3) is card 3, not 4, because the missing id sits at index 2. The order given here is
    // kept: 3 before 1.
    vault.projection.recentCardIDs = {QStringLiteral("/vault/cards/gone.md"), roots.at(3), roots.at(0)};
    const GlobalVaultContextLists lists = globalVaultContextLists(vault.cardsByID, vault.projection);
    QCOMPARE(ids(lists.roots), QStringLiteral("1 2 3 4 5"));
    QCOMPARE(ids(lists.recent), QStringLiteral("3 1"));
    QVERIFY(lists.hubs.isEmpty());

    GlobalVaultContextRail rail({});
    rail.setInputs(vault.cardsByID, vault.projection);
    QCOMPARE(sectionTexts(rail),
        (QStringList{"RECENT", "3", "1", "MAIN BRANCHES", "1", "2", "3", "4", "5", "HUBS", "(No hub cards yet)"}));
}

void VaultTabTest::hubLinkCounts_data()
{
    QTest::addColumn<QList<CardLinkReference>>("links");
    QTest::addColumn<QString>("count");
    QTest::newRow("one link") << QList<CardLinkReference>{linkTo("4a", 1)} << "1 link";
    QTest::newRow("no link") << QList<CardLinkReference>() << "0 links";
    // Every occurrence counts, the same target twice too.
    QTest::newRow("same card twice") << QList<CardLinkReference>{linkTo("4a", 1), linkTo("4a", 2)} << "2 links";
}

void VaultTabTest::hubLinkCounts()
{
    QFETCH(QList<CardLinkReference>, links);
    QFETCH(QString, count);
    FakeVault vault;
    ZettelCard card = hub(placedCard(QStringLiteral("12"), QStringLiteral("Hub")));
    // Set before add(), which stores a copy.
    card.references.cardLinks = links;
    vault.projection.hubCardIDs = {vault.add(card)};

    GlobalVaultContextRail rail({});
    rail.setInputs(vault.cardsByID, vault.projection);
    auto *row = findByIdentifier<GlobalVaultRow>(&rail, QStringLiteral("mainBox.vault.12"));
    QVERIFY(row);
    QCOMPARE(row->linkCountText(), count);
    QCOMPARE(row->accessibleName(), QStringLiteral("12, Hub, ") + count);
}

void VaultTabTest::rowContentsByStyle()
{
    FakeVault vault;
    const QString id = vault.add(hub(placedCard(QStringLiteral("4"), QStringLiteral("Four"),
        QStringLiteral("First line of the body\nSecond line"))));
    vault.projection.recentCardIDs = {id};
    vault.projection.rootCardIDs = {id};
    vault.projection.hubCardIDs = {id};
    GlobalVaultContextRail rail({});
    rail.setInputs(vault.cardsByID, vault.projection);

    // The card stands in all three sections; only the recent row shows its
    // body, only the hub row a link count.
    const QList<GlobalVaultRow *> rows = rail.findChildren<GlobalVaultRow *>(QStringLiteral("mainBox.vault.4"));
    QCOMPARE(rows.size(), 3);
    // The three rows share one object name, so a lookup by identifier could not tell them apart;
    // they are keyed by style instead. With three rows for three styles, a style that came twice
    // would leave another one without a row.
    QHash<GlobalVaultRowStyle, GlobalVaultRow *> byStyle;
    for (GlobalVaultRow *row : rows)
        byStyle.insert(row->content().style, row);
    QCOMPARE(byStyle.value(GlobalVaultRowStyle::recent)->bodyLine(), QStringLiteral("First line of the body"));
    QCOMPARE(byStyle.value(GlobalVaultRowStyle::root)->bodyLine(), QString());
    QCOMPARE(byStyle.value(GlobalVaultRowStyle::hub)->bodyLine(), QString());
    QCOMPARE(byStyle.value(GlobalVaultRowStyle::recent)->linkCountText(), QString());
    // A hub without links still shows a count, so an empty text means that the style has none.
    QCOMPARE(byStyle.value(GlobalVaultRowStyle::hub)->linkCountText(), QStringLiteral("0 links"));
    QVERIFY(byStyle.value(GlobalVaultRowStyle::recent)->sizeHint().height()
        > byStyle.value(GlobalVaultRowStyle::root)->sizeHint().height());
}

void VaultTabTest::aRecentRowShowsTheBodysFirstLine_data()
{
    // In the first eight rows a different line end follows the same words, so one expected text
    // serves them.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("line feed") << QStringLiteral("First line\nSecond") << QStringLiteral("First line");
    QTest::newRow("carriage return") << QStringLiteral("First line\rSecond") << QStringLiteral("First line");
    QTest::newRow("carriage return and line feed") << QStringLiteral("First line\r\nSecond") << QStringLiteral("First line");
    QTest::newRow("vertical tab") << QStringLiteral("First line\u000BSecond") << QStringLiteral("First line");
    QTest::newRow("form feed") << QStringLiteral("First line\u000CSecond") << QStringLiteral("First line");
    QTest::newRow("next line") << QStringLiteral("First line\u0085Second") << QStringLiteral("First line");
    QTest::newRow("line separator") << QStringLiteral("First line\u2028Second") << QStringLiteral("First line");
    QTest::newRow("paragraph separator") << QStringLiteral("First line\u2029Second") << QStringLiteral("First line");
    // Drawn as a blank, so measured as one for the ellipsis.
    QTest::newRow("tab") << QStringLiteral("Term:\tmeaning\nSecond") << QStringLiteral("Term: meaning");
}

// Every line end of a card file ends the body's first line: a body saved
// with carriage returns or separators showed its following lines run into
// the first, or two clipped lines.
void VaultTabTest::aRecentRowShowsTheBodysFirstLine()
{
    QFETCH(QString, body);
    const ZettelCard card = placedCard(QStringLiteral("4"), QStringLiteral("Four"), body);
    // A row can stand alone without a rail. QTEST below compares with the firstLine column, so
    // that column needs no QFETCH.
    GlobalVaultRow row({card, GlobalVaultRowStyle::recent, 0}, {});
    QTEST(row.bodyLine(), "firstLine");
}

// A tab is drawn as a blank; a row that measured it as a tab stop cut a
// long title several words before the end of its room.
void VaultTabTest::aTabInALongTitleDoesNotCutItShort()
{
    // Draws the same long title with the given gap. Forty words of five characters do not fit in
    // 300 pixels, so the title is cut; grab() draws the row without showing it.
    const auto rowShowing = [](const QString &gap) {
        const ZettelCard card = placedCard(
            QStringLiteral("4"), QStringLiteral("Chapter:") + gap + QStringLiteral("word ").repeated(40), QStringLiteral("Body"));
        GlobalVaultRow row({card, GlobalVaultRowStyle::recent, 0}, {});
        row.resize(300, row.sizeHint().height());
        return row.grab().toImage();
    };
    // Equal pixels prove that tab and blank lead to the same cut as well as the same drawing.
    QVERIFY(rowShowing(QStringLiteral("\t")) == rowShowing(QStringLiteral(" ")));
}

void VaultTabTest::rowIdentifiersAndClicks()
{
    FakeVault vault;
    const ZettelCard odd = placedCard(QStringLiteral("4a/1 x"), QStringLiteral("Odd address"));
    vault.projection.rootCardIDs = {vault.add(odd)};
    QList<std::optional<QString>> writes;
    // The getter reports no selection and the setter just records, so clicks do not rebuild the
    // rail and the row pointer found below stays valid for the second click. The list of writes is
    // declared before the rail and outlives it.
    Binding<std::optional<QString>> selection{[] { return std::optional<QString>(); },
        [&writes](const std::optional<QString> &id) { writes.append(id); }};
    GlobalVaultContextRail rail(selection);
    rail.setInputs(vault.cardsByID, vault.projection);
    rail.resize(320, 400);
    rail.show();
    // Exposure is enough for mouse events; the keyboard test below waits for activation instead.
    QVERIFY(QTest::qWaitForWindowExposed(&rail));

    // The address as stored, not passed through the identifier filter.
    auto *row = findByIdentifier<GlobalVaultRow>(&rail, QStringLiteral("mainBox.vault.4a/1 x"));
    QVERIFY(row);
    QCOMPARE(row->accessibleName(), QStringLiteral("4a/1 x, Odd address"));
    // Each click writes the card id, also when it is the selection already.
    QTest::mouseClick(row, Qt::LeftButton);
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(writes, (QList<std::optional<QString>>{odd.id, odd.id}));
}

// A refresh makes the tab's rows anew (here a new main branch). The row
// that has the keyboard stays the same card's: Space selects that card.
void VaultTabTest::aRefreshLeavesTheKeyboardOnItsRow()
{
    FakeVault vault;
    vault.projection.rootCardIDs = {vault.add(placedCard(QStringLiteral("1"), QStringLiteral("One"))),
        vault.add(placedCard(QStringLiteral("2"), QStringLiteral("Two")))};
    QList<std::optional<QString>> writes;
    Binding<std::optional<QString>> selection{[] { return std::optional<QString>(); },
        [&writes](const std::optional<QString> &id) { writes.append(id); }};
    GlobalVaultContextRail rail(selection);
    rail.setInputs(vault.cardsByID, vault.projection);
    rail.resize(320, 400);
    rail.show();
    rail.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rail));
    findByIdentifier<GlobalVaultRow>(&rail, QStringLiteral("mainBox.vault.1"))->setFocus(Qt::TabFocusReason);

    vault.projection.rootCardIDs.append(vault.add(placedCard(QStringLiteral("3"), QStringLiteral("Three"))));
    rail.setInputs(vault.cardsByID, vault.projection);
    QTRY_VERIFY(findByIdentifier<GlobalVaultRow>(&rail, QStringLiteral("mainBox.vault.3"))->isVisible());
    // The key goes to whatever holds the focus, not to a row looked up by name, which is what
    // shows that the focus stayed with card 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The card is made again without its title, so the comparison relies on the id not depending
    // on the title.
    QCOMPARE(writes, QList<std::optional<QString>>{placedCard(QStringLiteral("1")).id});
}

QTEST_MAIN(VaultTabTest)
#include "tst_vault_tab.moc"
