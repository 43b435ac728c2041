#include "index/VaultIndexLoading.h"
#include "map/VaultMapSession.h"
#include "ui/ContextMiniCard.h"
#include "rail/LocalNeighborhoodRail.h"
#include "rail/NearbyLinkCountSummary.h"
#include "rail/NeighborhoodColumn.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"
#include "ui/Identifiers.h"

#include <QApplication>
#include <QStyleFactory>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

CardLinkReference linkTo(const QString &target, int occurrence = 0)
{
    return {target, std::nullopt, QStringLiteral("[[") + target + QStringLiteral("]]"), occurrence};
}

ZettelCard linking(ZettelCard card, const QStringList &targets)
{
    int occurrence = 0;
    for (const QString &target : targets)
        card.references.cardLinks.append(linkTo(target, occurrence++));
    return card;
}

// A small box built into a real index: the rail reads its neighbourhoods
// and its placed cards from it.
struct FakeBox {
    VaultIndex index;

    explicit FakeBox(const QList<ZettelCard> &cards)
    {
        VaultIndexSources sources;
        sources.placedCards = cards;
        index = buildVaultIndex(sources);
    }
    ZettelCard card(const QString &address) const { return *index.placedCardAtZettelID(address.toLower()); }
    CardNeighborhood neighborhood(const ZettelCard &card) const
    {
        return index.neighborhoodProjection().neighborhood(card);
    }
    LocalNeighborhoodContent content(const QString &address) const
    {
        const ZettelCard selected = card(address);
        return localNeighborhoodContent(selected, neighborhood(selected), index);
    }
};

QString addresses(const QList<ZettelCard> &cards)
{
    QStringList list;
    for (const ZettelCard &card : cards)
        list.append(card.zettelID);
    return list.join(u' ');
}

// "address:colour position" for every marked card, in address order.
QString markers(const FakeBox &box, const QHash<QString, BranchMarker> &byID)
{
    QStringList list;
    for (auto marker = byID.cbegin(); marker != byID.cend(); ++marker) {
        const auto card = box.index.card(marker.key());
        list.append(card->zettelID + QLatin1Char(':') + QString::number(marker->colorIndex));
    }
    list.sort();
    return list.join(u' ');
}

// The addresses a column shows, "(None)" for its empty slot, and the
// toggle's text.
QString shown(NeighborhoodColumn *column)
{
    if (!column->list())
        return QStringLiteral("(None)");
    QStringList list;
    for (ContextMiniCard *card : column->list()->miniCards())
        list.append(card->card().zettelID + (card->isCurrent() ? QStringLiteral("*") : QString()));
    if (RailCapsuleButton *toggle = column->list()->toggle())
        list.append(QLatin1Char('[') + toggle->text() + QLatin1Char(']'));
    return list.join(u' ');
}

// A root 4 with many descendants, a sixth child 4f, twins at 4b and an
// unrelated root 9 with no neighbours but root 4.
QList<ZettelCard> treeCards()
{
    return {placedCard("4", "Root"), placedCard("4a", "First"), placedCard("4a1", "Under first"),
        placedCard("4a1a", "Deep"), placedCard("4b", "Second", {}, {}, "4b--second.md"),
        placedCard("4b", "Twin", {}, {}, "4b--twin.md"), placedCard("4b1", "Under twins"), placedCard("4c", "Third"),
        placedCard("4d", "Fourth"), placedCard("4e", "Fifth"), placedCard("4f", "Sixth"), placedCard("4f1", "Under sixth"),
        placedCard("9", "Alone")};
}

struct RailFixture {
    FakeBox box{treeCards()};
    std::optional<QString> selection;
    QStringList openedWindows;
    LocalNeighborhoodRail rail{{[this] { return selection; }, [this](const std::optional<QString> &id) { selection = id; }},
        [this](const QString &window) { openedWindows.append(window); }};

    void select(const QString &address)
    {
        const ZettelCard card = box.card(address);
        selection = card.id;
        rail.setInputs(card, box.neighborhood(card), box.index);
    }
    // Follows the binding the way the workbench does.
    void followSelection()
    {
        const auto card = box.index.card(selection);
        rail.setInputs(card, box.neighborhood(*card), box.index);
    }
    ContextMiniCard *miniCard(const QString &address) const
    {
        return findByIdentifier<ContextMiniCard>(&rail, QStringLiteral("mainBox.card.") + address);
    }
};

} // namespace

class NearbyTabTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void treeAroundACard_data();
    void treeAroundACard();
    void branchMarkersFollowTheDirectChildren();
    void linkCounts_data();
    void linkCounts();
    void incomingCountsFollowEdits();
    void columnsShowFiveThenExpand();
    void columnsFitTheNarrowestRail_data();
    void columnsFitTheNarrowestRail();
    void cardsKeepTheirWidgetsAcrossSnapshots();
    void clickingACardWalksTheTree();
    void linkBadgesAskTheMapToFocus();
    void longLinkListsAreCountedApart();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

void NearbyTabTest::treeAroundACard_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("under");
    QTest::addColumn<QString>("deeper");

    QTest::newRow("root with many descendants") << "4" << "" << "4 9" << "4a 4b 4b 4c 4d 4e 4f" << "4a1 4a1a 4b1 4f1";
    QTest::newRow("card beside its twin") << "4b" << "4" << "4a 4b 4b 4c 4d 4e 4f" << "4b1" << "";
    QTest::newRow("children without grandchildren") << "4a1" << "4a" << "4a1" << "4a1a" << "";
    QTest::newRow("leaf") << "4a1a" << "4a1" << "4a1a" << "" << "";
}

void NearbyTabTest::treeAroundACard()
{
    QFETCH(QString, selected);
    QFETCH(QString, parent);
    QFETCH(QString, beside);
    QFETCH(QString, under);
    QFETCH(QString, deeper);
    FakeBox box(treeCards());
    const LocalNeighborhoodContent content = box.content(selected);
    QCOMPARE(content.parent ? content.parent->zettelID : QString(), parent);
    QCOMPARE(addresses(content.besideCards), beside);
    QCOMPARE(addresses(content.directChildren), under);
    QCOMPARE(addresses(content.deeperCards), deeper);

    RailFixture fixture;
    fixture.select(selected);
    const bool hasParent = content.parent.has_value();
    bool showsParentLabel = false;
    for (ContextSectionLabel *label : fixture.rail.findChildren<ContextSectionLabel *>())
        showsParentLabel |= label->text() == QStringLiteral("PARENT") && !label->isHidden();
    QCOMPARE(showsParentLabel, hasParent);
    // The card itself is current beside its siblings and nowhere else.
    QVERIFY(shown(fixture.rail.besideColumn()).contains(selected + QLatin1Char('*')));
    QVERIFY(!shown(fixture.rail.underColumn()).contains(u'*'));
    QVERIFY(!shown(fixture.rail.deeperColumn()).contains(u'*'));
    if (content.directChildren.isEmpty())
        QCOMPARE(shown(fixture.rail.underColumn()), QStringLiteral("(None)"));
    if (content.deeperCards.isEmpty())
        QCOMPARE(shown(fixture.rail.deeperColumn()), QStringLiteral("(None)"));
}

void NearbyTabTest::branchMarkersFollowTheDirectChildren()
{
    FakeBox box(treeCards());
    const LocalNeighborhoodContent root = box.content("4");
    // Blue, green, … by box order; the sixth child is blue again, and the
    // twins at 4b take the next colours, the later one marking 4b1.
    QCOMPARE(markers(box, root.childBranchMarkers), QStringLiteral("4a:0 4b:1 4b:2 4c:3 4d:4 4e:0 4f:1"));
    QCOMPARE(markers(box, root.deeperBranchMarkers), QStringLiteral("4a1:0 4a1a:0 4b1:2 4f1:1"));

    // Nothing is marked beside the card or above it.
    const LocalNeighborhoodContent child = box.content("4a");
    QCOMPARE(markers(box, child.childBranchMarkers), QStringLiteral("4a1:0"));
    QCOMPARE(markers(box, child.deeperBranchMarkers), QStringLiteral("4a1a:0"));
}

void NearbyTabTest::linkCounts_data()
{
    QTest::addColumn<QList<ZettelCard>>("cards");
    QTest::addColumn<int>("incoming");
    QTest::addColumn<int>("outgoing");

    const ZettelCard selected = placedCard("4a", "Selected");
    QTest::newRow("every occurrence counts")
        << QList<ZettelCard>{selected, linking(placedCard("1", "A"), {"4a", "4a"}), linking(placedCard("2"), {"4A"})}
        << 3 << 0;
    QTest::newRow("own address counts neither way")
        << QList<ZettelCard>{linking(selected, {"4a", "4A"})} << 0 << 0;
    QTest::newRow("unheld addresses do not count out")
        << QList<ZettelCard>{linking(selected, {"7", "1", "1"}), placedCard("1")} << 0 << 2;
    QTest::newRow("letter case is ignored out")
        << QList<ZettelCard>{linking(selected, {"4B"}), placedCard("4b")} << 0 << 1;
    // A twin at the same address is another card.
    QTest::newRow("twin links both ways")
        << QList<ZettelCard>{linking(selected, {"4a"}), linking(placedCard("4a", "Twin", {}, {}, "4a--twin.md"), {"4a"})}
        << 1 << 0;
}

void NearbyTabTest::linkCounts()
{
    QFETCH(QList<ZettelCard>, cards);
    QFETCH(int, incoming);
    QFETCH(int, outgoing);
    FakeBox box(cards);
    const ZettelCard selected = *box.index.card(cards.first().id);
    const LocalNeighborhoodContent content = localNeighborhoodContent(selected, box.neighborhood(selected), box.index);
    QCOMPARE(content.incomingLinkCount, qsizetype(incoming));
    QCOMPARE(content.outgoingLinkCount, std::optional<qsizetype>(outgoing));
}

// The links into `selected` counted by reading every placed card: what the
// looked-up count must always equal.
qsizetype incomingByReadingEveryCard(const ZettelCard &selected, const VaultIndex &index)
{
    const QString key = selected.zettelID.toLower();
    qsizetype count = 0;
    for (const ZettelCard &card : index.cards()) {
        if (card.id == selected.id)
            continue;
        for (const CardLinkReference &link : card.references.cardLinks)
            count += link.targetZettelID.toLower() == key ? 1 : 0;
    }
    return count;
}

void NearbyTabTest::incomingCountsFollowEdits()
{
    // Links of every kind: repeated, upper-case, non-ASCII, to a twin's
    // address, to the card itself, and from an inbox card (never counted).
    VaultIndexSources sources;
    sources.placedCards = {linking(placedCard("1", "One"), {"4a", "4A", "2", "Ä"}),
        linking(placedCard("2", "Two"), {"1", "4b"}), linking(placedCard("4a", "Four a"), {"4a", "1"}),
        linking(placedCard("4a", "Twin", {}, {}, "4a--twin.md"), {"4A", "ä"}), placedCard("4b", "Four b"),
        linking(placedCard("ä", "Umlaut"), {"1"})};
    UnplacedCard inbox = inboxCard("inbox.md", "Inbox");
    inbox.references.cardLinks = {linkTo("4a"), linkTo("1")};
    sources.inboxCards = {inbox};
    const VaultIndex loaded = buildVaultIndex(sources);

    const auto cardAt = [](const VaultIndex &index, const QString &fileName) {
        return *index.card(cardPath(fileName));
    };
    using Edit = std::function<VaultIndex(const VaultIndex &)>;
    const struct {
        const char *name;
        Edit edit;
    } edits[] = {
        {"nothing changed", [](const VaultIndex &index) { return index; }},
        {"a card added", [](const VaultIndex &index) {
             return index.insertPlacedCard(linking(placedCard("5", "Five"), {"4a", "4b", "4B"}));
         }},
        {"links dropped", [&](const VaultIndex &index) {
             ZettelCard one = cardAt(index, "1--card.md");
             one.references.cardLinks = {linkTo("2")};
             return index.applyPlacedCardEdit(one);
         }},
        {"links added", [&](const VaultIndex &index) {
             return index.applyPlacedCardEdit(linking(cardAt(index, "4b--card.md"), {"4a", "1", "1"}));
         }},
        {"a linking card moved to another address", [&](const VaultIndex &index) {
             ZettelCard moved = linking(placedCard("3", "Two", {}, {}, "3--card.md"), {"1", "4b", "4a"});
             moved.uuid = cardAt(index, "2--card.md").uuid;
             return index.removingPlacedCard(cardPath("2--card.md")).insertPlacedCard(moved);
         }},
        {"a linked card renamed", [&](const VaultIndex &index) {
             ZettelCard renamed = cardAt(index, "4b--card.md");
             renamed.fileURL = cardPath("4b--renamed.md");
             renamed.id = renamed.fileURL;
             return index.applyPlacedCardEdit(renamed);
         }},
        {"a linked card given another address", [&](const VaultIndex &index) {
             ZettelCard readdressed = cardAt(index, "4b--card.md");
             readdressed.zettelID = QStringLiteral("1");
             readdressed.folgezettel = FolgezettelID::parse(QStringLiteral("1"));
             return index.applyPlacedCardEdit(readdressed);
         }},
        {"a linking card removed", [](const VaultIndex &index) {
             return index.removingPlacedCard(cardPath("1--card.md"));
         }},
        {"the inbox card removed", [](const VaultIndex &index) {
             return index.removingUnplacedCard(cardPath("inbox.md"));
         }},
        {"hundreds of edits", [&](const VaultIndex &index) {
             VaultIndex edited = index;
             for (int round = 0; round < 300; ++round) {
                 ZettelCard four = cardAt(edited, "4b--card.md");
                 four.references.cardLinks = round % 2 ? QList<CardLinkReference>{linkTo("4a")}
                                                       : QList<CardLinkReference>{linkTo("1"), linkTo("1")};
                 edited = edited.applyPlacedCardEdit(four);
             }
             return edited;
         }},
    };

    const auto compareEveryCard = [](const VaultIndex &index, const QString &when) {
        for (const ZettelCard &card : index.cards()) {
            const LocalNeighborhoodContent content = localNeighborhoodContent(
                card, index.neighborhoodProjection().neighborhood(card), index);
            QVERIFY2(content.incomingLinkCount == incomingByReadingEveryCard(card, index),
                qPrintable(when + QStringLiteral(": ") + card.fileURL));
        }
    };
    for (const auto &[name, edit] : edits) {
        // Counted once before the edit, so that the index's tables are
        // made and the edit patches them.
        compareEveryCard(loaded, QString::fromLatin1(name) + QStringLiteral(", before"));
        const VaultIndex edited = edit(loaded);
        compareEveryCard(edited, QString::fromLatin1(name));
        // And after another card's edit on top of it.
        ZettelCard twin = cardAt(edited, "4a--twin.md");
        twin.references.cardLinks.append(linkTo("1"));
        compareEveryCard(edited.applyPlacedCardEdit(twin), QString::fromLatin1(name) + QStringLiteral(", then another"));
    }
    // The fixture counts what it should: the loaded card 4a has the links
    // of card 1 (two) and of its twin (one), not its own or the inbox's.
    QCOMPARE(localNeighborhoodContent(cardAt(loaded, "4a--card.md"),
                 loaded.neighborhoodProjection().neighborhood(cardAt(loaded, "4a--card.md")), loaded)
                 .incomingLinkCount,
        qsizetype(3));
}

void NearbyTabTest::columnsShowFiveThenExpand()
{
    RailFixture fixture;
    fixture.select("4");
    NeighborhoodColumn *under = fixture.rail.underColumn();
    QCOMPARE(shown(under), QStringLiteral("4a 4b 4b 4c 4d [Show 2 more]"));
    QCOMPARE(under->list()->toggle()->objectName(), QStringLiteral("mainBox.neighborhood.Under-This.more"));
    QVERIFY(findByIdentifier(&fixture.rail, QStringLiteral("mainBox.neighborhood.Beside-This")));

    under->list()->toggle()->click();
    QCOMPARE(shown(under), QStringLiteral("4a 4b 4b 4c 4d 4e 4f [Show fewer]"));

    // Expanded while the column keeps a list, whatever the card …
    fixture.select("4b");
    QCOMPARE(shown(fixture.rail.besideColumn()), QStringLiteral("4a 4b* 4b 4c 4d [Show 2 more]"));
    QVERIFY(under->list()->isExpanded());
    // … and forgotten once it shows "None".
    fixture.select("4a1a");
    QCOMPARE(shown(under), QStringLiteral("(None)"));
    fixture.select("4");
    QCOMPARE(shown(under), QStringLiteral("4a 4b 4b 4c 4d [Show 2 more]"));
}

// The workbench's rail is never narrower than 340 points. Long addresses,
// long titles and a "Show 3 more" toggle in every column must still lie
// inside the scrolling area, which never scrolls sideways: in the default
// font and in the larger one a desktop's theme may set.
void NearbyTabTest::columnsFitTheNarrowestRail_data()
{
    QTest::addColumn<qreal>("fontScale");
    QTest::newRow("default font") << 1.0;
    QTest::newRow("a third larger") << 4.0 / 3.0;
    QTest::newRow("half as large again") << 1.5;
}

void NearbyTabTest::columnsFitTheNarrowestRail()
{
    QFETCH(qreal, fontScale);
    const QFont defaultFont = QApplication::font();
    QFont font = defaultFont;
    font.setPointSizeF(defaultFont.pointSizeF() * fontScale);
    QApplication::setFont(font);
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(defaultFont); });

    QList<ZettelCard> cards = {placedCard("12", "Root")};
    for (const char *child : {"12a", "12b", "12c", "12d", "12e", "12f", "12g", "12h"})
        cards.append(placedCard(child, "Child"));
    for (int root = 1; root <= 7; ++root)
        cards.append(placedCard(QString::number(root), "A sibling root with a title of several words"));
    for (int number = 1; number <= 8; ++number)
        cards.append(placedCard(QStringLiteral("12a") + QString::number(number) + QStringLiteral("bcdefgh"),
            "Deeper card with a long title"));
    FakeBox box(cards);
    LocalNeighborhoodRail rail({}, {});
    const ZettelCard selected = box.card("12");
    rail.setInputs(selected, box.neighborhood(selected), box.index);
    rail.resize(340, 560);
    rail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rail));
    for (NeighborhoodColumn *column : {rail.besideColumn(), rail.underColumn(), rail.deeperColumn()}) {
        QVERIFY2(column->list() && column->list()->toggle(), qPrintable(shown(column)));
        QCOMPARE(column->list()->toggle()->text(), QStringLiteral("Show 3 more"));
    }

    const QWidget *viewport = rail.besideColumn()->parentWidget()->parentWidget();
    const QList<QWidget *> shownWidgets = viewport->findChildren<QWidget *>();
    for (const QWidget *widget : shownWidgets) {
        if (!widget->isVisibleTo(&rail))
            continue;
        const QRect inViewport(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        QVERIFY2(inViewport.left() >= 0 && inViewport.right() < viewport->width(),
            qPrintable(QStringLiteral("%1 %2 spans %3..%4 of %5")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           .arg(inViewport.left())
                           .arg(inViewport.right())
                           .arg(viewport->width())));
    }
    // A toggle narrower than its line shows its words on more lines, none cut.
    for (NeighborhoodColumn *column : {rail.besideColumn(), rail.underColumn(), rail.deeperColumn()}) {
        const RailCapsuleButton *toggle = column->list()->toggle();
        QVERIFY(toggle->height() >= toggle->heightForWidth(toggle->width()));
    }
}

// Each save makes a new snapshot: the rail changes its mini cards in place
// instead of making them anew (which walked the window's focus chain once
// per card), and shows each snapshot's cards all the same.
void NearbyTabTest::cardsKeepTheirWidgetsAcrossSnapshots()
{
    RailFixture fixture;
    fixture.select("4a1");
    const auto widgets = [&fixture] {
        QList<QWidget *> shown;
        for (NeighborhoodColumn *column : {fixture.rail.besideColumn(), fixture.rail.underColumn()}) {
            for (ContextMiniCard *card : column->list()->miniCards())
                shown.append(card);
        }
        return shown;
    };
    fixture.select("4");
    const QList<QWidget *> before = widgets();
    ContextMiniCard *third = fixture.miniCard("4c");

    // A new body for the selected card and a new title for a child.
    QList<ZettelCard> cards = treeCards();
    cards[0].body = QStringLiteral("Edited.");
    cards[7].title = QStringLiteral("Third, renamed");
    fixture.box = FakeBox(cards);
    fixture.select("4");
    QCOMPARE(widgets(), before);
    QCOMPARE(third->card().title, QStringLiteral("Third, renamed"));
    QCOMPARE(shown(fixture.rail.underColumn()), QStringLiteral("4a 4b 4b 4c 4d [Show 2 more]"));

    // A child gone: the others keep their widgets and close up; the next
    // one comes in after them.
    cards.removeAt(4);
    fixture.box = FakeBox(cards);
    fixture.select("4");
    QCOMPARE(shown(fixture.rail.underColumn()), QStringLiteral("4a 4b 4c 4d 4e [Show 1 more]"));
    QCOMPARE(fixture.miniCard("4c"), third);

    // Another selected card moves the current mark; the parent's card
    // follows the parent.
    fixture.select("4b");
    QCOMPARE(shown(fixture.rail.besideColumn()), QStringLiteral("4a 4b* 4c 4d 4e [Show 1 more]"));
    fixture.select("4a1a");
    QVERIFY(fixture.miniCard("4a1")->isVisibleTo(&fixture.rail));
    fixture.select("4b1");
    QVERIFY(fixture.miniCard("4b")->isVisibleTo(&fixture.rail));
    QVERIFY(!findByIdentifier(&fixture.rail, QStringLiteral("mainBox.card.4a1")));
}

void NearbyTabTest::clickingACardWalksTheTree()
{
    RailFixture fixture;
    fixture.select("4a1");
    const QString parentID = fixture.box.card("4a").id;
    fixture.miniCard("4a")->click();
    QCOMPARE(fixture.selection, std::optional<QString>(parentID));
    fixture.followSelection();
    QCOMPARE(shown(fixture.rail.underColumn()), QStringLiteral("4a1"));
    QCOMPARE(fixture.rail.content().parent->zettelID, QStringLiteral("4"));

    // The current card can be clicked again; it writes its id once more.
    fixture.selection.reset();
    QApplication::processEvents();
    fixture.miniCard("4a")->click();
    QCOMPARE(fixture.selection, std::optional<QString>(parentID));
}

void NearbyTabTest::linkBadgesAskTheMapToFocus()
{
    RailFixture fixture;
    fixture.select("9");
    VaultMapSession &map = VaultMapSession::shared();
    const qint64 before = map.nextFocusRequestSequence();
    std::optional<VaultMapFocusRequest> requestWhenOpened;
    LocalNeighborhoodRail rail({[&] { return fixture.selection; }, {}}, [&](const QString &window) {
        QCOMPARE(window, QStringLiteral("vault-map"));
        requestWhenOpened = map.focusRequest();
    });
    const ZettelCard alone = fixture.box.card("9");
    rail.setInputs(alone, fixture.box.neighborhood(alone), fixture.box.index);

    NearbyLinkCountBadge *in = findByIdentifier<NearbyLinkCountBadge>(&rail, QStringLiteral("mainBox.neighborhood.links.in"));
    QCOMPARE(in->count(), qsizetype(0));
    QCOMPARE(in->accessibleName(), QStringLiteral("Links In 0. Show in Vault Map."));
    in->click();
    // Published before the window was asked to open.
    QCOMPARE(requestWhenOpened,
        std::optional(VaultMapFocusRequest{before + 1, VaultMapDisplayNodeID::placed(alone.id),
            VaultMapRequestedLinkOverlay::inbound}));
    findByIdentifier<NearbyLinkCountBadge>(&rail, QStringLiteral("mainBox.neighborhood.links.out"))->click();
    QCOMPARE(map.focusRequest()->sequence, before + 2);
    QCOMPARE(map.focusRequest()->linkOverlay, std::optional(VaultMapRequestedLinkOverlay::outbound));

    // Without a card nothing is asked, though the click is taken.
    requestWhenOpened.reset();
    rail.setInputs(std::nullopt, CardNeighborhood(), fixture.box.index);
    QSignalSpy clicked(in, &QAbstractButton::clicked);
    in->click();
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(map.nextFocusRequestSequence(), before + 2);
    QVERIFY(!requestWhenOpened);
}

// A card of many links has its links out counted off the window's thread:
// the badge is blank until the count is back, keeps the count of the same
// card across an edit, and never takes the count of a card no longer shown.
void NearbyTabTest::longLinkListsAreCountedApart()
{
    // Per round: one link to 4a, one to an address no card holds, one to
    // itself; only the first counts out.
    const auto manyLinks = [](int rounds) {
        QStringList targets;
        for (int round = 0; round < rounds; ++round)
            targets << QStringLiteral("4A") << QStringLiteral("12z") << QStringLiteral("9");
        return targets;
    };
    QList<ZettelCard> cards = treeCards();
    cards.last() = linking(cards.last(), manyLinks(2000));
    RailFixture fixture;
    fixture.box = FakeBox(cards);
    NearbyLinkCountBadge *out = fixture.rail.linkSummary()->outgoingBadge();

    fixture.select("9");
    QCOMPARE(out->count(), std::nullopt);
    QCOMPARE(out->accessibleName(), QStringLiteral("Links Out. Show in Vault Map."));
    QTRY_COMPARE(out->count(), std::optional<qsizetype>(2000));
    QCOMPARE(out->accessibleName(), QStringLiteral("Links Out 2000. Show in Vault Map."));
    QCOMPARE(fixture.rail.content().outgoingLinkCount, std::optional<qsizetype>(2000));

    // An edit: the count shown stays until the new one is back.
    ZettelCard edited = fixture.box.card("9");
    edited.references = linking(placedCard("9", "Alone"), manyLinks(2500)).references;
    fixture.box.index = fixture.box.index.applyPlacedCardEdit(edited);
    fixture.select("9");
    QCOMPARE(out->count(), std::optional<qsizetype>(2000));
    QTRY_COMPARE(out->count(), std::optional<qsizetype>(2500));

    // Another card before the count is back: its own count holds.
    edited.references = linking(placedCard("9", "Alone"), manyLinks(3000)).references;
    fixture.box.index = fixture.box.index.applyPlacedCardEdit(edited);
    fixture.select("9");
    fixture.select("4");
    QCOMPARE(out->count(), std::optional<qsizetype>(0));
    QTest::qWait(50);
    QCOMPARE(out->count(), std::optional<qsizetype>(0));
    QCOMPARE(fixture.rail.content().outgoingLinkCount, std::optional<qsizetype>(0));
}

#ifdef SARVINEL_SCREENSHOT_TOOL
void NearbyTabTest::screenshots()
{
    QList<ZettelCard> cards = treeCards();
    cards[1] = linking(cards[1], {"4b", "4c", "9"});
    cards[3] = linking(cards[3], {"4a", "4a"});
    cards[2].title = QStringLiteral("A title long enough to need more than three lines in a narrow column of the rail");
    FakeBox box(cards);
    LocalNeighborhoodRail rail({}, {});
    const ZettelCard selected = box.card("4a");
    rail.setInputs(selected, box.neighborhood(selected), box.index);
    rail.resize(360, 560);
    rail.show();
    screenshot(&rail, QStringLiteral("nearby-tab"));
}
#endif

QTEST_MAIN(NearbyTabTest)
#include "tst_nearby_tab.moc"
