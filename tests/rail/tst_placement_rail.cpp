/*
 * Drives the placement rail through real clicks and key presses and checks what it shows and what
 * it writes back. FakeWorkbench owns the state and hands it to the rail as bindings and callbacks;
 * a write through a binding is logged, stored and rendered again before control returns to the
 * rail. RailWindow ties the two together: tests set workbench fields first, then call show(),
 * which does the first render, and later changes to those fields need an explicit render().
 * Outcomes are read from the log, from the workbench's fields, or from a text dump of the
 * neighbourhood sections. Root availability is checked on the index alone, without a window.
 */
#include "rail/AnchorCandidateListModel.h"
#include "rail/AnchorFinderPanel.h"
#include "rail/NeighborhoodMiniCard.h"
#include "rail/PlacementNeighborhoodRail.h"
#include "ui/RailSurfaces.h"
#include "rail/UnplacedCardPlacementRail.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"
#include "ui/MethodActionButtons.h"
#include "ui/ProminentButton.h"
#include "ui/SegmentedControl.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QStyleFactory>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Only placedCards is filled in; the other sources keep their defaults, so the index knows nothing
// but the given cards.
VaultIndex indexWith(const QList<ZettelCard> &cards)
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    return buildVaultIndex(sources);
}

// Names the action after the chooser's buttons for the log. Whatever is not continueThought reads
// "beside", so a further enum value would be logged under that word too.
QString kindName(const std::optional<MethodActionKind> &kind)
{
    if (!kind)
        return QStringLiteral("none");
    return *kind == MethodActionKind::continueThought ? QStringLiteral("under") : QStringLiteral("beside");
}

// The workbench's side of the placement rail: the state it owns, a log of
// every write and call, and a render of the rail after each write, at once
// (the harshest case for loops: a write reaches the rail while it renders).
struct FakeWorkbench {
    VaultIndex index;
    UnplacedCard inboxCard;
    // Starts empty. If there are placed cards, the rail itself writes the first one here during
    // the first render.
    std::optional<QString> anchorID;
    std::optional<MethodActionKind> action;
    AnchorFinderMode mode = AnchorFinderMode::suggestions;
    QString filterText;
    QStringList log;
    // Not owned. It must be set before the first render(), which uses it unchecked; RailWindow's
    // constructor does that.
    UnplacedCardPlacementRail *rail = nullptr;

    // Called anew for each render. The index, inbox card and selected anchor are values taken at
    // that moment, while the bindings and callbacks capture this and read the live fields, so the
    // workbench must stay at its address while the rail uses them.
    UnplacedCardPlacementInputs inputs()
    {
        UnplacedCardPlacementInputs result;
        result.index = index;
        result.unplacedCard = inboxCard;
        // Looked up from the same anchorID that the binding below returns, so the card and the ID
        // cannot disagree within one set of inputs.
        result.selectedAnchor = index.card(anchorID);
        // The order matters in these setters: the log entry comes first, so writes caused by the
        // nested render are listed after their cause, and the field is stored before render(), so
        // the nested inputs already carry the new value.
        result.selectedAnchorID = {[this] { return anchorID; }, [this](const std::optional<QString> &id) {
                                       log.append(QStringLiteral("anchor=") + id.value_or(QStringLiteral("none")));
                                       anchorID = id;
                                       render();
                                   }};
        result.selectedPlacementAction = {[this] { return action; },
            [this](const std::optional<MethodActionKind> &value) {
                log.append(QStringLiteral("action=") + kindName(value));
                action = value;
                render();
            }};
        result.anchorFinderMode = {[this] { return mode; }, [this](const AnchorFinderMode &value) {
                                       // Logged without its value; tests that care about the mode
                                       // compare the field itself.
                                       log.append(QStringLiteral("mode"));
                                       mode = value;
                                       render();
                                   }};
        result.anchorFilterText = {[this] { return filterText; }, [this](const QString &text) {
                                       log.append(QStringLiteral("filter=") + text);
                                       filterText = text;
                                       render();
                                   }};
        result.anchorNeighborhood = [this](const std::optional<ZettelCard> &card) {
            return index.neighborhoodProjection().neighborhood(card);
        };
        // Both place callbacks just log. The index, the inbox card and the anchor stay as they
        // were and nothing is rendered, so a test can confirm a second placement in the same
        // window.
        result.placeUnplacedCard = [this](const UnplacedCard &card, const ZettelCard &anchor, MethodActionKind kind) {
            log.append(QStringLiteral("place %1 %2 %3").arg(card.title, anchor.zettelID, kindName(kind)));
        };
        // The quotes make leading and trailing blanks of the typed root visible in the log.
        result.placeUnplacedRootCard = [this](const UnplacedCard &card, const QString &root) {
            log.append(QStringLiteral("place %1 root '%2'").arg(card.title, root));
        };
        return result;
    }
    void render() { rail->setInputs(inputs()); }
};

struct RailWindow {
    UnplacedCardPlacementRail rail;
    FakeWorkbench workbench;

    // Leaves the rail without inputs on purpose, so a test can still choose a mode or an anchor
    // before show() renders for the first time.
    RailWindow(const QList<ZettelCard> &cards, const UnplacedCard &inbox)
    {
        workbench.index = indexWith(cards);
        workbench.inboxCard = inbox;
        workbench.rail = &rail;
        rail.resize(380, 900);
    }
    // Renders before showing, so writes made by the first render are in the log once this returns.
    // The result is false if the window is not exposed in time, hence the QVERIFY around the
    // calls.
    bool show()
    {
        workbench.render();
        rail.show();
        return QTest::qWaitForWindowExposed(&rail);
    }
    PlacementActionChooser *chooser() const { return rail.neighborhoodRail()->chooser(); }
    // Clicks the row with this address as a user would. The row has to be in the list for the
    // current mode, so the tests that use this start in browse mode.
    void clickAnchorRow(const QString &address)
    {
        const AnchorCandidateListModel *model = rail.anchorFinder()->candidateModel();
        QListView *list = rail.anchorFinder()->candidateList();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            if (index.data(AnchorCandidateListModel::AddressRole).toString() == address) {
                // visualRect() is in viewport coordinates; a row scrolled out of view would put
                // the click outside the viewport.
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
                // The click can write a new anchor and render the rail at once, which may change
                // the rows, so the loop must not go on with the model.
                return;
            }
        }
        // QFAIL records the failure and returns from this helper, not from the test that called
        // it.
        QFAIL(qPrintable(QStringLiteral("no row ") + address));
    }
};

// One line per section of the candidate neighbourhood: its heading and its
// cards (prefix and address) or its empty text.
QString neighborhoodDump(const PlacementNeighborhoodRail *pane)
{
    QStringList lines;
    // The sections are looked up by object name in this fixed order, so the dump does not tell in
    // which order they appear on screen. A section that does not exist adds no line, and with none
    // at all the dump is empty.
    for (const QString title : {"Anchor", "Parent", "Beside This", "Under This", "Nearby in box order"}) {
        const QWidget *section = pane->findChild<QWidget *>(QStringLiteral("placement.section.") + title);
        if (!section)
            continue;
        QStringList items;
        const QLayout *layout = section->layout();
        // Starts at 1 because position 0 holds the heading, which the dump takes from the title
        // instead.
        for (int position = 1; position < layout->count(); ++position) {
            // Null for spacers and nested layouts; both casts below then give null and the item is
            // skipped.
            QWidget *widget = layout->itemAt(position)->widget();
            // A card with the prefix "Next" at 1a reads "Next 1a", and a selected card at 1
            // without a prefix reads "1*". Label text is put in quotes, which tells an
            // empty-section message from an address.
            if (const auto *card = qobject_cast<NeighborhoodMiniCard *>(widget))
                items.append((card->prefix() ? *card->prefix() + QStringLiteral(" ") : QString()) + card->card().zettelID
                    + (card->isSelected() ? QStringLiteral("*") : QString()));
            else if (const auto *text = qobject_cast<QLabel *>(widget))
                items.append(QStringLiteral("\"") + text->text() + QStringLiteral("\""));
        }
        lines.append(QString(title) + QStringLiteral(": ") + items.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// Keeps the order given. The titles follow the addresses, such as "Card 1a".
QList<ZettelCard> cardsAt(const QStringList &addresses)
{
    QList<ZettelCard> cards;
    for (const QString &address : addresses)
        cards.append(placedCard(address, QStringLiteral("Card ") + address));
    return cards;
}

} // namespace

class PlacementRailTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first test creates a widget. Fusion is drawn by Qt itself, so the tests do
    // not depend on the desktop's native style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void neighborhood_data();
    void neighborhood();
    void eventsWriteOnlyWhatChanges();
    void newAnchorClearsTheChosenAction();
    void confirmPathsCallTheWorkbench();
    void vaultWithoutPlacedCards();
    void rootAvailability_data();
    void rootAvailability();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

void PlacementRailTest::neighborhood_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("expected");

    // No anchor yet: the rail takes the first card in box order.
    QTest::newRow("first card becomes the anchor")
        << QStringList{"1", "1a", "2"} << ""
        << "Anchor: 1*\nParent: \"No parent\"\nBeside This: 2\nUnder This: 1a\nNearby in box order: Next 1a";
    // Without relatives or neighbours, each section but the anchor's shows its own message.
    QTest::newRow("only card")
        << QStringList{"5"} << "5"
        << "Anchor: 5*\nParent: \"No parent\"\nBeside This: \"No cards beside this\"\n"
           "Under This: \"No cards under this\"\nNearby in box order: \"No neighbors\"";
    // Cards 3f and 3g exist but are left out of Under This. The limit does not touch the box
    // order, where 3a directly follows 3.
    QTest::newRow("seven children show five")
        << QStringList{"3", "3a", "3b", "3c", "3d", "3e", "3f", "3g", "4"} << "3"
        << "Anchor: 3*\nParent: \"No parent\"\nBeside This: 4\nUnder This: 3a, 3b, 3c, 3d, 3e\n"
           "Nearby in box order: Next 3a";
    // Box order here is 1, 1a, 1a1, 1b, 2. The neighbours of 1a in it are therefore its parent and
    // its child, while its sibling 1b shows up under Beside This alone and 2 nowhere.
    QTest::newRow("deeper card")
        << QStringList{"1", "1a", "1a1", "1b", "2"} << "1a"
        << "Anchor: 1a*\nParent: 1\nBeside This: 1b\nUnder This: 1a1\nNearby in box order: Previous 1, Next 1a1";
}

void PlacementRailTest::neighborhood()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, anchor);
    QFETCH(QString, expected);

    RailWindow window(cardsAt(addresses), inboxCard(QStringLiteral("inbox.md"), QStringLiteral("Loose thought")));
    // An empty column leaves the anchor unset, so the rail has to choose. Otherwise the ID comes
    // from a card made with a different title, which works because the ID goes by the address.
    if (!anchor.isEmpty())
        window.workbench.anchorID = placedCard(anchor).id;
    QVERIFY(window.show());
    QCOMPARE(neighborhoodDump(window.rail.neighborhoodRail()), expected);
}

void PlacementRailTest::eventsWriteOnlyWhatChanges()
{
    RailWindow window(cardsAt({"1", "1a", "2"}), inboxCard(QStringLiteral("a.md"), QStringLiteral("First")));
    window.workbench.mode = AnchorFinderMode::browse;
    QVERIFY(window.show());
    // Exactly one write: the first card becomes the anchor. The action was already none, so
    // clearing it again would be a needless write and fail here.
    QCOMPARE(window.workbench.log, QStringList{"anchor=" + placedCard("1").id});

    // Renders that change nothing write nothing.
    window.workbench.log.clear();
    window.workbench.render();
    window.workbench.render();
    QVERIFY(window.workbench.log.isEmpty());

    // Another inbox card: the action is cleared and the Root field emptied;
    // the chosen anchor stays.
    window.clickAnchorRow(QStringLiteral("2"));
    window.chooser()->besideThisButton()->click();
    QTest::keyClicks(window.chooser()->rootField(), QStringLiteral("9"));
    // The Root text belongs to the rail and not to the workbench, so it is read from the rail and
    // leaves no trace in the log.
    QCOMPARE(window.rail.rootID(), QStringLiteral("9"));
    window.workbench.log.clear();
    window.workbench.inboxCard = inboxCard(QStringLiteral("b.md"), QStringLiteral("Second"));
    window.workbench.render();
    // The list is compared whole: a repeated write of the unchanged anchor, mode or filter would
    // fail as well.
    QCOMPARE(window.workbench.log, QStringList{"action=none"});
    QCOMPARE(window.workbench.anchorID, placedCard("2").id);
    QCOMPARE(window.rail.rootID(), QString());
    // Checked apart from rootID(), since the stored text and the visible field could be reset
    // separately.
    QCOMPARE(window.chooser()->rootField()->text(), QString());

    // Mode and filter are the workbench's and stay for the next card.
    window.rail.anchorFinder()->modePicker()->segment(1)->click();
    QTest::keyClicks(window.rail.anchorFinder()->filterField(), QStringLiteral("ca"));
    window.workbench.inboxCard = inboxCard(QStringLiteral("c.md"), QStringLiteral("Third"));
    window.workbench.render();
    QCOMPARE(window.workbench.mode, AnchorFinderMode::search);
    QCOMPARE(window.rail.anchorFinder()->filterField()->text(), QStringLiteral("ca"));
}

// An action is chosen for a certain anchor, so picking another anchor must drop it and bring the
// hint back, while switching the finder's mode must leave the anchor alone.
void PlacementRailTest::newAnchorClearsTheChosenAction()
{
    RailWindow window(cardsAt({"1", "1a", "2"}), inboxCard(QStringLiteral("a.md"), QStringLiteral("First")));
    window.workbench.mode = AnchorFinderMode::browse;
    QVERIFY(window.show());
    window.chooser()->besideThisButton()->click();
    QCOMPARE(window.workbench.action, MethodActionKind::branchThought);
    QVERIFY(!window.chooser()->showsActionHint());
    // The anchor is 1, taken by default. Beside it the next address would be 2, which is placed
    // already, so the button offers 3.
    QCOMPARE(window.chooser()->confirmButton()->text(), QStringLiteral("Place as 3"));

    window.clickAnchorRow(QStringLiteral("1a"));
    QCOMPARE(window.workbench.action, std::nullopt);
    QVERIFY(window.chooser()->showsActionHint());
    // 1a has no children yet, so the first address under it is 1a1.
    QCOMPARE(window.chooser()->underThisButton()->property("accessibilityValue").toString(), QStringLiteral("1a1"));
    // Takes just the first line of the dump, the Anchor section; the star shows that the new
    // anchor is drawn as selected.
    QCOMPARE(neighborhoodDump(window.rail.neighborhoodRail()).section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("Anchor: 1a*"));
    // Switching modes keeps the anchor.
    window.rail.anchorFinder()->modePicker()->segment(0)->click();
    QCOMPARE(window.workbench.anchorID, placedCard("1a").id);
}

void PlacementRailTest::confirmPathsCallTheWorkbench()
{
    RailWindow window(cardsAt({"1", "1a", "2"}), inboxCard(QStringLiteral("a.md"), QStringLiteral("Idea")));
    QVERIFY(window.show());
    window.chooser()->underThisButton()->click();
    window.workbench.log.clear();
    window.chooser()->confirmButton()->click();
    // The workbench is given the anchor's address and the kind of placement, not the new address.
    // The single entry also shows that confirming does not clear the action by itself.
    QCOMPARE(window.workbench.log, QStringList{"place Idea 1 under"});

    window.workbench.log.clear();
    QTest::keyClicks(window.chooser()->rootField(), QStringLiteral(" 12 "));
    // The blanks around 12 neither disable the button nor get stripped: the workbench receives the
    // text as typed. The action chosen above is still set and does not get in the way.
    QVERIFY(window.chooser()->rootConfirmButton()->isEnabled());
    window.chooser()->rootConfirmButton()->click();
    QCOMPARE(window.workbench.log, QStringList{"place Idea root ' 12 '"});
}

void PlacementRailTest::vaultWithoutPlacedCards()
{
    RailWindow window({}, inboxCard(QStringLiteral("a.md"), QStringLiteral("Idea")));
    QVERIFY(window.show());
    QCOMPARE(window.workbench.anchorID, std::nullopt);
    // With nothing to select, the rail must not write none over none either.
    QVERIFY(window.workbench.log.isEmpty());
    const QString dump = neighborhoodDump(window.rail.neighborhoodRail());
    QCOMPARE(dump, QString());
    const QList<QLabel *> labels = window.rail.neighborhoodRail()->findChildren<QLabel *>();
    // isVisible() makes sure the message is really on screen; a hidden label with the same text
    // does not count.
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
        return label->isVisible()
            && label->text() == QStringLiteral("Select a candidate Main Box card to place under it or beside it. "
                                               "Use Root for a new numeric starting point.");
    }));
    QVERIFY(!window.chooser()->underThisButton()->isEnabled());
    QVERIFY(!window.chooser()->besideThisButton()->isEnabled());
    // Placing by root needs no anchor, so it stays usable when under and beside are disabled.
    QTest::keyClicks(window.chooser()->rootField(), QStringLiteral("1"));
    window.chooser()->rootConfirmButton()->click();
    QCOMPARE(window.workbench.log, QStringList{"place Idea root '1'"});
}

void PlacementRailTest::rootAvailability_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("available");
    QTest::newRow("taken") << QStringList{"1", "2"} << "2" << false;
    QTest::newRow("free") << QStringList{"1", "2"} << "3" << true;
    // Differs from the placed address in case alone and must still be refused.
    QTest::newRow("other case") << QStringList{"1A"} << "1a" << false;
    QTest::newRow("no placed cards") << QStringList{} << "1" << true;
}

void PlacementRailTest::rootAvailability()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, text);
    QFETCH(bool, available);
    QCOMPARE(isRootIDAvailable(indexWith(cardsAt(addresses)), text), available);
}

#ifdef SARVINEL_SCREENSHOT_TOOL
void PlacementRailTest::screenshots()
{
    QList<ZettelCard> cards;
    cards.append(placedCard("1", "Memory is reconstruction", "Recall rebuilds the trace each time it is used."));
    cards.append(placedCard("1a", "Spacing effects", "Reviews spread over days outlast massed practice."));
    cards.append(placedCard("1a1", "Sleep and consolidation", "Sleep replays the day's traces."));
    cards.append(placedCard("1b", "Forgetting curves", "Memory decays fastest right after learning."));
    cards.append(placedCard("2", "Writing as thinking", "Notes are a conversation partner."));
    RailWindow window(cards, inboxCard(QStringLiteral("a.md"), QStringLiteral("Memory and spaced reviews"),
                                 QStringLiteral("Spaced reviews beat rereading for memory.")));
    // Set before show(), so the rail keeps it instead of taking card 1. Card 1a has a parent, a
    // sibling and a child, which fills the sections with cards rather than messages.
    window.workbench.anchorID = cards[1].id;
    QVERIFY(window.show());
    window.chooser()->underThisButton()->click();
    // 2 is the address of a placed card, so the picture shows the Root field with a taken number.
    QTest::keyClicks(window.chooser()->rootField(), QStringLiteral("2"));
    screenshot(&window.rail, QStringLiteral("rail-placement"));
    window.rail.anchorFinder()->modePicker()->segment(2)->click();
    screenshot(&window.rail, QStringLiteral("rail-placement-browse"));
}
#endif

// Creates the QApplication that the widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PlacementRailTest)
#include "tst_placement_rail.moc"
