/*
 * Checks how anchors for an inbox card are found and how the finder panel shows them. The first
 * tests call the plain functions for modes, candidates and row indentation directly, on an index
 * built from made-up cards. The others drive a real panel through FakeFinderState: a click or key
 * in the panel writes a value through its bindings, the state logs the write and renders the panel
 * again before the write returns. Tests also change the state directly and call render themselves,
 * which leaves no entry in the log.
 */
#include "rail/AnchorCandidateListModel.h"
#include "rail/AnchorCandidates.h"
#include "rail/AnchorFinderPanel.h"
#include "support/ShownText.h"
#include "support/TestCards.h"
#include "ui/ContentUnavailableView.h"
#include "ui/SegmentedControl.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

// The mode is used as a test data column, and Qt Test needs a metatype to store and fetch it.
Q_DECLARE_METATYPE(sarvinel::AnchorFinderMode)

namespace {

// The cards go through buildVaultIndex, so the tests read the same tables and projection that it
// makes from placed cards.
VaultIndex indexWith(const QList<ZettelCard> &cards)
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    return buildVaultIndex(sources);
}

// Twenty-five roots 1 … 25; 3 and 12 share words with the inbox cards below.
QList<ZettelCard> twentyFiveRoots()
{
    QList<ZettelCard> cards;
    for (int number = 1; number <= 25; ++number) {
        QString title = QStringLiteral("Card %1").arg(number);
        if (number == 3)
            title = QStringLiteral("Memory palaces");
        if (number == 12)
            title = QStringLiteral("Memory and attention spans");
        cards.append(placedCard(QString::number(number), title));
    }
    return cards;
}

// "address: reason" per candidate, in list order.
QStringList described(const QList<AnchorCandidate> &candidates)
{
    QStringList lines;
    for (const AnchorCandidate &candidate : candidates)
        lines.append(candidate.card->zettelID + QStringLiteral(": ") + candidate.reason);
    return lines;
}

// Builds expected lines in the form described gives, for lists that start at card 1 and leave out
// no root.
QStringList firstRoots(int count, const QString &reason)
{
    QStringList lines;
    for (int number = 1; number <= count; ++number)
        lines.append(QString::number(number) + QStringLiteral(": ") + reason);
    return lines;
}

// The workbench's three values the finder writes, with a log of the writes;
// each write renders the panel again at once, as a workbench that renders
// synchronously would.
struct FakeFinderState {
    // No value means that no anchor has been chosen.
    std::optional<QString> anchorID;
    AnchorFinderMode mode = AnchorFinderMode::suggestions;
    QString filterText;
    // Tells a write of the same value from no write at all, which the values themselves cannot
    // show.
    QStringList writes;
    VaultIndex index;
    UnplacedCard inboxCard;
    // Not owned. It has to be set before the first render, which uses it unchecked.
    AnchorFinderPanel *panel = nullptr;

    // The functions capture this object by address. It must stay where it is and outlive the
    // panel's use of them, which is why the tests declare the state before the panel.
    AnchorFinderBindings bindings()
    {
        return {{[this] { return anchorID; },
                    [this](const std::optional<QString> &id) {
                        writes.append(QStringLiteral("anchor=") + id.value_or(QStringLiteral("none")));
                        anchorID = id;
                        // The panel gets new inputs while it is still inside its own write, so it
                        // has to bear being rendered from within a click or key press.
                        render();
                    }},
            {[this] { return mode; },
                [this](const AnchorFinderMode &value) {
                    writes.append(QStringLiteral("mode=") + rawValue(value));
                    mode = value;
                    render();
                }},
            {[this] { return filterText; }, [this](const QString &text) {
                 writes.append(QStringLiteral("filter=") + text);
                 filterText = text;
                 render();
             }}};
    }
    // Passes everything anew each time; deciding what has really changed is left to the panel.
    void render() { panel->setInputs(index, inboxCard, bindings()); }
};

// visualRect answers in the viewport's coordinates, and the viewport is what receives the mouse,
// so the click is sent there and not to the list itself.
void clickRow(QListView *list, int row)
{
    const QRect area = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
}

// Tests look a row up by its address because its number changes with the mode and the filter. The
// result is -1 when the card is not listed.
int rowOfAddress(const AnchorCandidateListModel *model, const QString &address)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row).data(AnchorCandidateListModel::AddressRole).toString() == address)
            return row;
    }
    return -1;
}

} // namespace

class AnchorFinderTest : public QObject {
    Q_OBJECT

private slots:
    // One fixed style keeps sizes and focus behaviour from depending on the desktop the test runs
    // on.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void modeRawValues();
    void candidatesPerMode_data();
    void candidatesPerMode();
    void matchesWithoutCardAreLeftOut();
    void rowsIndentOnlyWhileBrowsing_data();
    void rowsIndentOnlyWhileBrowsing();
    void modeFilterAndAnchorSurviveEachOther();
    void clickedFilterTakesTheKeyboard();
    void emptyListsShowNoCandidateAnchors();
    void unchangedInputsKeepTheList();
    void theKeyboardRowOutlastsANewList();
    void aRowReadsOutTheReasonItShows();
};

void AnchorFinderTest::modeRawValues()
{
    QStringList values;
    for (AnchorFinderMode mode : allAnchorFinderModes) {
        values.append(rawValue(mode));
        // Turning each mode into text and back has to give the same mode, or a value kept as text
        // would come back as another.
        QCOMPARE(anchorFinderModeFromRawValue(rawValue(mode)), mode);
    }
    QCOMPARE(values, (QStringList{"Suggestions", "Filter", "Browse"}));
    // Exactly the raw values: no other case, no trimming.
    QCOMPARE(anchorFinderModeFromRawValue(QStringLiteral("filter")), std::nullopt);
    // The enumerator is called search but its text is "Filter", so the enumerator's own name must
    // not be accepted.
    QCOMPARE(anchorFinderModeFromRawValue(QStringLiteral("search")), std::nullopt);
    QCOMPARE(anchorFinderModeFromRawValue(QStringLiteral("Browse ")), std::nullopt);
}

void AnchorFinderTest::candidatesPerMode_data()
{
    QTest::addColumn<AnchorFinderMode>("mode");
    QTest::addColumn<QString>("inboxTitle");
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<QStringList>("expected");

    // Words of three letters and stop words give nothing to share.
    QTest::newRow("suggestions without usable words")
        << AnchorFinderMode::suggestions << "The cat and a dog" << "" << firstRoots(8, "Browse candidate");
    // Card 12 shares three words and card 3 only one, so 12 comes first although it stands later
    // in the box. The reason lists the shared words alphabetically, not in the title's order.
    QTest::newRow("suggestions from shared words")
        << AnchorFinderMode::suggestions << "Memory spans of attention" << ""
        << QStringList{"12: Matched: attention, memory, spans", "3: Matched: memory"};
    // A filter of spaces finds nothing; it does not fall back to the whole box.
    QTest::newRow("filter blank") << AnchorFinderMode::search << "" << "   " << QStringList();
    // No word of four characters: every card matches; the first twenty show.
    QTest::newRow("filter of short words") << AnchorFinderMode::search << "" << "4a" << firstRoots(20, "Filter match");
    // Both words have to match. "pala" is enough for "palaces" in card 3, while card 12 has
    // "memory" but nothing for "pala".
    QTest::newRow("filter words") << AnchorFinderMode::search << "" << "memory pala"
                                  << QStringList{"3: Filter match"};
    // Neither the eight of the suggestions nor the twenty of the filter limits browsing.
    QTest::newRow("browse lists the whole box") << AnchorFinderMode::browse << "" << "" << firstRoots(25, "Box order");
}

void AnchorFinderTest::candidatesPerMode()
{
    QFETCH(AnchorFinderMode, mode);
    QFETCH(QString, inboxTitle);
    QFETCH(QString, filterText);
    QFETCH(QStringList, expected);

    const VaultIndex index = indexWith(twentyFiveRoots());
    const QList<AnchorCandidate> candidates = anchorCandidates(mode, index.cardsByID(), index.anchorProjection(),
        inboxCard(QStringLiteral("inbox.md"), inboxTitle), filterText);
    QCOMPARE(described(candidates), expected);
}

void AnchorFinderTest::matchesWithoutCardAreLeftOut()
{
    // A projection that knows a card the table does not (an index between
    // two refreshes): the row is dropped and the others keep their order.
    const QList<ZettelCard> cards{placedCard("1", "One"), placedCard("2", "Two"), placedCard("3", "Three")};
    const VaultIndex index = indexWith(cards);
    // Card 2 is missing from this table, while the projection taken from the index still lists all
    // three.
    QHash<QString, ZettelCard> cardsByID{{cards[0].id, cards[0]}, {cards[2].id, cards[2]}};
    const QList<AnchorCandidate> candidates = anchorCandidates(AnchorFinderMode::browse, cardsByID,
        index.anchorProjection(), inboxCard(QStringLiteral("inbox.md")), QString());
    QCOMPARE(described(candidates), (QStringList{"1: Box order", "3: Box order"}));
}

void AnchorFinderTest::rowsIndentOnlyWhileBrowsing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("browseIndentation");
    QTest::newRow("one segment") << "7" << 0;
    QTest::newRow("two segments") << "7b" << 14;
    // The segments are 7, b, 12 and c. Each one after the first adds 14, so three of them make 42.
    QTest::newRow("four segments") << "7b12c" << 42;
}

void AnchorFinderTest::rowsIndentOnlyWhileBrowsing()
{
    QFETCH(QString, address);
    QFETCH(int, browseIndentation);

    const ZettelCard card = placedCard(address, QStringLiteral("Title"));
    QCOMPARE(anchorRowIndentation(card, true), browseIndentation);
    // Outside browsing the rows are not in box order, so depth gives no indentation whatever the
    // address.
    QCOMPARE(anchorRowIndentation(card, false), 0);
    QCOMPARE(anchorRowIdentifier(card), QStringLiteral("anchor.") + address);
}

void AnchorFinderTest::modeFilterAndAnchorSurviveEachOther()
{
    FakeFinderState state;
    state.index = indexWith(twentyFiveRoots());
    state.inboxCard = inboxCard(QStringLiteral("inbox.md"), QStringLiteral("Memory work"));
    AnchorFinderPanel panel;
    panel.resize(360, 520);
    state.panel = &panel;
    state.render();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // A new workbench: suggestions, no filter field.
    QCOMPARE(panel.modePicker()->currentIndex(), 0);
    QVERIFY(panel.filterField()->isHidden());

    panel.modePicker()->segment(1)->click();
    QVERIFY(panel.filterField()->isVisible());
    panel.filterField()->setFocus();
    // The keys arrive one at a time, so the panel is rendered after each letter. The field must
    // keep its text and cursor through that, or the letters would not add up to "memory".
    QTest::keyClicks(panel.filterField(), QStringLiteral("memory"));
    QCOMPARE(state.filterText, QStringLiteral("memory"));
    const AnchorCandidateListModel *model = panel.candidateModel();
    // Cards 3 and 12 have the word in their titles.
    QCOMPARE(model->rowCount(), 2);

    clickRow(panel.candidateList(), rowOfAddress(model, QStringLiteral("12")));
    QCOMPARE(state.anchorID, placedCard("12").id);
    // A click on a row writes the anchor and nothing else.
    QCOMPARE(state.writes.filter(QStringLiteral("anchor=")).size(), 1);
    QCOMPARE(state.writes.last(), QStringLiteral("anchor=") + placedCard("12").id);

    panel.modePicker()->segment(2)->click();
    QVERIFY(panel.filterField()->isHidden());
    // The model fetched in filter mode is still the one the panel uses, so its row count follows
    // the change of mode.
    QCOMPARE(model->rowCount(), 25);
    QCOMPARE(state.anchorID, placedCard("12").id);
    QVERIFY(model->index(rowOfAddress(model, "12")).data(AnchorCandidateListModel::SelectedRole).toBool());

    panel.modePicker()->segment(1)->click();
    // Hiding the field did not clear the filter; it returns with the mode.
    QCOMPARE(panel.filterField()->text(), QStringLiteral("memory"));
    QCOMPARE(state.anchorID, placedCard("12").id);
    // Typing a filter that drops the anchor keeps it chosen; it shows again
    // selected when it comes back.
    QTest::keyClicks(panel.filterField(), QStringLiteral(" palaces"));
    // Both words are now required, and only card 3 has "palaces".
    QCOMPARE(rowOfAddress(model, "12"), -1);
    QCOMPARE(state.anchorID, placedCard("12").id);
    // This key and the seven in the loop remove the eight characters of " palaces".
    QTest::keyClick(panel.filterField(), Qt::Key_Backspace);
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(panel.filterField(), Qt::Key_Backspace);
    QCOMPARE(state.filterText, QStringLiteral("memory"));
    QVERIFY(model->index(rowOfAddress(model, "12")).data(AnchorCandidateListModel::SelectedRole).toBool());
    // Still the single write from the click: neither the change of modes nor the row's going and
    // coming wrote an anchor.
    QCOMPARE(state.writes.filter(QStringLiteral("anchor=")).size(), 1);
}

void AnchorFinderTest::clickedFilterTakesTheKeyboard()
{
    // The card's body beside the rail has the keyboard; a click on
    // "Filter" takes no focus of its own.
    FakeFinderState state;
    state.index = indexWith(twentyFiveRoots());
    state.inboxCard = inboxCard(QStringLiteral("inbox.md"), QStringLiteral("Memory work"));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *body = new QLineEdit(&window);
    column->addWidget(body);
    auto *panel = new AnchorFinderPanel(&window);
    column->addWidget(panel);
    state.panel = panel;
    state.render();
    window.resize(360, 600);
    window.show();
    // A widget has the keyboard only in the active window, so without this the focus checks below
    // would find nothing.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    body->setFocus(Qt::MouseFocusReason);

    SegmentButton *filter = panel->modePicker()->segment(1);
    // Sends a real press and release where click() would only trigger the button, so whatever the
    // mouse does to the focus takes part in the test.
    QTest::mouseClick(filter, Qt::LeftButton, Qt::NoModifier, filter->rect().center());
    QCOMPARE(QApplication::focusWidget(), panel->filterField());
    // The keys go to whichever widget has the focus. Had it stayed in the body, the text would
    // land there and the two checks below would fail.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2a"));
    QCOMPARE(state.filterText, QStringLiteral("2a"));
    QCOMPARE(body->text(), QString());

    // Chosen by keyboard, a segment keeps the keyboard for the next Tab.
    // Each Space changes the mode, so that a lost one fails.
    panel->modePicker()->segment(0)->setFocus(Qt::TabFocusReason);
    // The panel is in filter mode at this point, so Space on the first segment has a mode to
    // change.
    QTest::keyClick(panel->modePicker()->segment(0), Qt::Key_Space);
    QCOMPARE(state.mode, AnchorFinderMode::suggestions);
    QVERIFY(panel->filterField()->isHidden());
    SegmentButton *keyboardFilter = panel->modePicker()->segment(1);
    keyboardFilter->setFocus(Qt::TabFocusReason);
    QTest::keyClick(keyboardFilter, Qt::Key_Space);
    QCOMPARE(state.mode, AnchorFinderMode::search);
    QVERIFY(!panel->filterField()->isHidden());
    // The field is shown but not focused, unlike after the mouse click above.
    QCOMPARE(QApplication::focusWidget(), keyboardFilter);
}

void AnchorFinderTest::emptyListsShowNoCandidateAnchors()
{
    FakeFinderState state;
    state.index = indexWith({});
    state.inboxCard = inboxCard(QStringLiteral("inbox.md"), QStringLiteral("Anything"));
    // Set directly and not through a binding, so the log stays empty and can show at the end
    // whether the panel wrote something by itself.
    state.mode = AnchorFinderMode::browse;
    AnchorFinderPanel panel;
    state.panel = &panel;
    state.render();
    QVERIFY(panel.showsEmptyState());
    QCOMPARE(panel.emptyState()->title(), QStringLiteral("No Candidate Anchors"));
    QCOMPARE(panel.emptyState()->description(),
        QStringLiteral("Try another filter or browse the Main Box by Folgezettel order."));

    // The message has to give way to the list once there are cards, and to come back when there
    // are none to show.
    state.index = indexWith(twentyFiveRoots());
    state.render();
    QVERIFY(!panel.showsEmptyState());

    state.mode = AnchorFinderMode::search;
    // A filter of one space counts as blank, so the list is empty although the index is full.
    state.filterText = QStringLiteral(" ");
    state.render();
    QVERIFY(panel.showsEmptyState());
    // Reading the state writes nothing back.
    QVERIFY(state.writes.isEmpty());
}

void AnchorFinderTest::unchangedInputsKeepTheList()
{
    // The workbench renders the rail on every change of its state; a render
    // that changes nothing the finder reads must not rebuild the list (the
    // whole box in browse mode, and its scroll position).
    FakeFinderState state;
    state.index = indexWith(twentyFiveRoots());
    state.inboxCard = inboxCard(QStringLiteral("inbox.md"), QStringLiteral("Memory"));
    state.mode = AnchorFinderMode::browse;
    AnchorFinderPanel panel;
    state.panel = &panel;
    state.render();
    // Watched only from here on, so the first filling of the list is not counted.
    QSignalSpy resets(panel.candidateModel(), &QAbstractItemModel::modelReset);
    // The inbox card differs, but browsing lists the box whatever that card says.
    state.inboxCard.body = QStringLiteral("Edited while browsing");
    state.render();
    // A new anchor changes which row is marked, not which rows there are.
    state.anchorID = placedCard("4").id;
    state.render();
    QCOMPARE(resets.size(), 0);

    // A new index with the same cards updates the rows in place.
    state.index = indexWith(twentyFiveRoots());
    state.render();
    QCOMPARE(resets.size(), 0);
    state.mode = AnchorFinderMode::suggestions;
    state.render();
    // The suggestions are another list than the whole box, so this change does replace the rows,
    // and does so once.
    QCOMPARE(resets.size(), 1);
}

// A refresh that adds a card lists the box anew. The row the keyboard is on
// stays the same card: the arrows go on from it, and Return chooses the card
// they reach.
void AnchorFinderTest::theKeyboardRowOutlastsANewList()
{
    FakeFinderState state;
    state.index = indexWith(twentyFiveRoots());
    state.inboxCard = inboxCard(QStringLiteral("inbox.md"), QStringLiteral("Memory"));
    state.mode = AnchorFinderMode::browse;
    AnchorFinderPanel panel;
    panel.resize(360, 520);
    state.panel = &panel;
    state.render();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The click also puts the keyboard's row on card 4.
    clickRow(panel.candidateList(), rowOfAddress(panel.candidateModel(), QStringLiteral("4")));
    QCOMPARE(state.anchorID, placedCard("4").id);

    // Card 3a belongs between 3 and 4, so card 4 moves from row 3 to row 4, counted from zero. If
    // only the row number were kept, the keyboard would now be on 3a and Down would reach 4
    // instead of 5.
    state.index = indexWith(twentyFiveRoots() << placedCard(QStringLiteral("3a"), QStringLiteral("Added elsewhere")));
    state.render();
    QTest::keyClick(panel.candidateList(), Qt::Key_Down);
    // The arrow only moves the keyboard's row; Return is what writes the anchor.
    QTest::keyClick(panel.candidateList(), Qt::Key_Return);
    QCOMPARE(state.anchorID, placedCard("5").id);
}

// In a narrow rail the reason is cut short; assistive tools read it whole,
// and the pointer resting on the row shows it.
void AnchorFinderTest::aRowReadsOutTheReasonItShows()
{
    FakeFinderState state;
    state.index = indexWith(twentyFiveRoots());
    state.inboxCard = inboxCard(QStringLiteral("inbox.md"), QStringLiteral("Memory spans of attention"));
    AnchorFinderPanel panel;
    panel.resize(200, 520);
    state.panel = &panel;
    state.render();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QListView *list = panel.candidateList();
    const int row = rowOfAddress(panel.candidateModel(), QStringLiteral("12"));
    // A row is reached through the list's table interface, as an assistive tool would reach it,
    // and not through the model.
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(list)->tableInterface()->cellAt(row, 0);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("12, Memory and attention spans"));
    // The reason is a description apart from the name, so a reader hears the address and title
    // first.
    QCOMPARE(cell->text(QAccessible::Description), QStringLiteral("Matched: attention, memory, spans"));
    const QRect area = list->visualRect(list->model()->index(row, 0));
    // The tip gives the title and the reason in full on two lines, without the address.
    QCOMPARE(shownToolTip(list->viewport(), area.center()),
        QStringLiteral("Memory and attention spans\nMatched: attention, memory, spans"));
}

QTEST_MAIN(AnchorFinderTest)
#include "tst_anchor_finder.moc"
