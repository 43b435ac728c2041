#include "index/VaultIndex.h"
#include "platform/TextCompare.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

Q_DECLARE_METATYPE(sarvinel::ZettelCard)

namespace {

QString titlesOf(const VaultIndex &index, const QList<QString> &ids, bool sorted = false)
{
    QStringList names;
    for (const QString &id : ids)
        names.append(cardTitle(index.card(id)));
    if (sorted)
        names.sort();
    return names.join(u' ');
}

// Everything the three projections answer about a vault, one line per
// question, so that a patched index and a fresh build can be compared whole.
// Backlink lists are sorted: a patch appends the edited hub at their end.
QString dump(const VaultIndex &index)
{
    QStringList lines;
    for (const ZettelCard &card : index.cards()) {
        const CardNeighborhood n = index.neighborhoodProjection().neighborhood(card);
        lines.append(QStringLiteral("%1: parent %2 | children %3 | siblings %4 | descendants %5 | previous %6 | next %7")
                .arg(card.title, cardTitle(n.parent), cardTitles(n.directChildren), cardTitles(n.siblings), cardTitles(n.descendants),
                    cardTitle(n.previousInBoxOrder), cardTitle(n.nextInBoxOrder)));
    }
    const VaultContextProjection &context = index.contextProjection();
    lines.append(QStringLiteral("roots: ") + titlesOf(index, context.rootCardIDs));
    lines.append(QStringLiteral("recent: ") + titlesOf(index, context.recentCardIDs));
    lines.append(QStringLiteral("hubs: ") + titlesOf(index, context.hubCardIDs));
    QStringList keys = context.hubBacklinkCardIDsByTargetZettelID.keys();
    keys.sort();
    for (const QString &key : keys)
        lines.append(key + QStringLiteral(" <- ") + titlesOf(index, context.hubBacklinkCardIDsByTargetZettelID.value(key), true));

    const VaultAnchorProjection &anchors = index.anchorProjection();
    for (const QString &query : {QStringLiteral("river delta"), QStringLiteral("edited"), QStringLiteral("λίμνη")}) {
        QStringList matches;
        for (const AnchorCandidateMatch &match :
            anchors.candidates(inboxCard(QStringLiteral("20260101000000--x.md"), query)))
            matches.append(cardTitle(index.card(match.cardID)) + QStringLiteral(" (") + match.reason + u')');
        for (const AnchorCandidateMatch &match : anchors.filterMatches(query))
            matches.append(cardTitle(index.card(match.cardID)));
        lines.append(query + QStringLiteral(": ") + matches.join(QStringLiteral(", ")));
    }
    return lines.join(u'\n');
}

ZettelCard stamped(ZettelCard card, const QString &updated)
{
    card.metadata.insert(QStringLiteral("updated"), updated);
    return card;
}

ZettelCard linking(ZettelCard card, const QString &target)
{
    card.references.cardLinks.append(CardLinkReference{target, std::nullopt, QStringLiteral("[[%1]]").arg(target), 0});
    return card;
}

// Twins at 4a, a legacy address, a card whose parent address is unheld, an
// invalid address, non-Latin titles and a hub.
QList<ZettelCard> sampleCards()
{
    return {
        stamped(placedCard("1", "One", "river delta", "U-1"), "2026-01-01"),
        stamped(linking(hub(placedCard("4", "Four", "hub of rivers", "U-4")), "4a"), "2026-02-01"),
        stamped(placedCard("4a", "Four a", "river", "U-4A", "4a--a.md"), "2026-03-01"),
        stamped(placedCard("4a", "Twin", "delta", "U-TWIN", "4a--b.md"), "2026-04-01"),
        stamped(placedCard("4a0", "Legacy", "delta river", "U-L"), "2026-05-01"),
        stamped(placedCard("4a1", "Λίμνη", "λίμνη και ποτάμι", "U-G"), "2026-06-01"),
        stamped(placedCard("4b2c", "Orphan", "river", "U-O"), "2026-07-01"),
        stamped(placedCard("5", "湖", "lake", "U-5"), "2026-08-01"),
        stamped(placedCard("x-1", "Invalid", "delta", "U-X"), "2026-09-01"),
    };
}

// One Index entry filing the twins' address, a non-Latin card and an
// address no card holds.
QList<IndexEntry> sampleEntries()
{
    IndexEntry rivers;
    rivers.id = rivers.fileURL = QStringLiteral("/vault/index/Rivers.md");
    rivers.title = QStringLiteral("Rivers");
    rivers.links = {{QStringLiteral("4A"), QStringLiteral("Four a")}, {QStringLiteral("4a1"), QStringLiteral("Λίμνη")},
        {QStringLiteral("9z"), QStringLiteral("Gone")}};
    return {rivers};
}

VaultIndex indexOf(const QList<ZettelCard> &cards, const QList<IndexEntry> &entries = sampleEntries())
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    sources.indexEntries = entries;
    return buildVaultIndex(sources);
}

// The map's edges as a multiset: a patch keeps edges of an edited card
// apart from the others, a build lists them in node order.
QHash<VaultMapEdge, int> edgeCounts(const VaultIndex &index)
{
    QHash<VaultMapEdge, int> counts;
    for (const VaultMapEdge &edge : index.vaultMapProjection().effectiveEdges())
        ++counts[edge];
    return counts;
}

const ZettelCard &titled(const QList<ZettelCard> &cards, const QString &title)
{
    return *std::find_if(cards.cbegin(), cards.cend(), [&](const ZettelCard &c) { return c.title == title; });
}

// One change of the box: a card saved or placed, or one removed.
struct BoxStep {
    ZettelCard card;
    bool removes = false;
};

BoxStep saving(const ZettelCard &card)
{
    return {card, false};
}

BoxStep removing(const ZettelCard &card)
{
    return {card, true};
}

// The index after the steps, and in `cards` the cards they leave. With
// `readsMapEachStep` the map projection is read before every step, so that
// each step patches a projection already made.
VaultIndex applyingSteps(QList<ZettelCard> &cards, const QList<BoxStep> &steps, bool readsMapEachStep = false)
{
    VaultIndex patched = indexOf(cards);
    for (const BoxStep &step : steps) {
        if (readsMapEachStep)
            patched.vaultMapProjection();
        const auto same
            = std::find_if(cards.begin(), cards.end(), [&](const ZettelCard &c) { return c.id == step.card.id; });
        if (step.removes) {
            patched = patched.removingPlacedCard(step.card.id);
            cards.erase(same);
        } else if (same == cards.end()) {
            patched = patched.insertPlacedCard(step.card);
            cards.append(step.card);
        } else {
            patched = patched.applyPlacedCardEdit(step.card);
            *same = step.card;
        }
    }
    return patched;
}

} // namespace

Q_DECLARE_METATYPE(QList<BoxStep>)

class VaultIndexProjectionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void inPlaceEditsAnswerLikeAFreshBuild_data();
    void inPlaceEditsAnswerLikeAFreshBuild();
    void rebuildsEqualAFreshBuild_data();
    void rebuildsEqualAFreshBuild();
    void mapProjectionReadLateEqualsOnePatchedStepByStep_data();
    void mapProjectionReadLateEqualsOnePatchedStepByStep();
};

void VaultIndexProjectionsTest::inPlaceEditsAnswerLikeAFreshBuild_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<ZettelCard>("saved");

    const QList<ZettelCard> cards = sampleCards();
    const auto edit = [&](const QString &name, auto change) {
        ZettelCard card = titled(cards, name);
        change(card);
        return card;
    };
    QTest::newRow("body only") << "Four a" << edit("Four a", [](ZettelCard &c) { c.body = "edited lake"; });
    QTest::newRow("title of a card with a twin") << "Four a" << edit("Four a", [](ZettelCard &c) { c.title = "Four a edited"; });
    QTest::newRow("title, non-Latin") << "Λίμνη" << edit("Λίμνη", [](ZettelCard &c) { c.title = "Λίμνη edited"; });
    QTest::newRow("newest becomes oldest") << "Invalid" << stamped(titled(cards, "Invalid"), "2025-01-01");
    QTest::newRow("stops being a hub") << "Four" << edit("Four", [](ZettelCard &c) { c.metadata.remove("hub"); });
    QTest::newRow("becomes a hub") << "Orphan"
                                   << linking(hub(edit("Orphan", [](ZettelCard &c) { c.body = "edited"; })), "4A");
    // Not a twin: a change of case reorders twins, which the in-place path
    // leaves to the next build.
    QTest::newRow("address case") << "Orphan" << edit("Orphan", [](ZettelCard &c) {
        c.zettelID = "4B2C";
        c.folgezettel = FolgezettelID::parse(c.zettelID);
    });
    QTest::newRow("renamed file, same uuid") << "Legacy" << edit("Legacy", [](ZettelCard &c) {
        c.fileURL = cardPath("4a0--renamed.md");
        c.id = c.fileURL;
        c.title = "Legacy edited";
    });
}

void VaultIndexProjectionsTest::inPlaceEditsAnswerLikeAFreshBuild()
{
    QFETCH(QString, title);
    QFETCH(ZettelCard, saved);

    const QList<ZettelCard> cards = sampleCards();
    const VaultIndex patched = indexOf(cards).applyPlacedCardEdit(saved);
    QList<ZettelCard> editedCards = cards;
    std::replace(editedCards.begin(), editedCards.end(), titled(cards, title), saved);
    // The in-place path re-titles the links filing the card; a build takes
    // the entries as given.
    const VaultIndex fresh = indexOf(editedCards, patched.indexEntries());
    for (const IndexEntryLink &link : patched.indexEntries().constFirst().links) {
        if (caseInsensitiveEqual(link.zettelID, saved.zettelID))
            QCOMPARE(link.title, saved.title);
    }

    QCOMPARE(patched.cards(), fresh.cards());
    QCOMPARE(dump(patched), dump(fresh));
    QCOMPARE(patched.neighborhoodProjection().neighborhood(saved).parent,
        fresh.neighborhoodProjection().neighborhood(saved).parent);
    QCOMPARE(patched.contextProjection().recentCardIDs, fresh.contextProjection().recentCardIDs);
    QCOMPARE(patched.indexEntryProjection(), fresh.indexEntryProjection());
    QCOMPARE(patched.vaultMapProjection().nodes, fresh.vaultMapProjection().nodes);
    QCOMPARE(edgeCounts(patched), edgeCounts(fresh));
}

void VaultIndexProjectionsTest::rebuildsEqualAFreshBuild_data()
{
    QTest::addColumn<QList<BoxStep>>("steps");

    const QList<ZettelCard> cards = sampleCards();
    const auto readdressed = [&](const QString &name, const QString &address) {
        ZettelCard card = titled(cards, name);
        card.zettelID = address;
        card.folgezettel = FolgezettelID::parse(address);
        return card;
    };
    const auto bodyEdit = [&](const QString &name, auto change) {
        ZettelCard card = titled(cards, name);
        change(card);
        return card;
    };
    const ZettelCard orphanAt4b = readdressed("Orphan", "4b");
    QTest::newRow("address change, then a new child")
        << QList<BoxStep>{saving(orphanAt4b), saving(placedCard("4b1", "Added", "river"))};
    // The links to 4a go over to the twin once the first holder leaves.
    QTest::newRow("first twin leaves its address") << QList<BoxStep>{saving(readdressed("Four a", "6"))};
    // Edges edited in place are folded in by the next move, as a build
    // would have them.
    QTest::newRow("link added in place, then a move")
        << QList<BoxStep>{saving(linking(bodyEdit("Orphan", [](ZettelCard &c) { c.body = "edited"; }), "4a1")),
               saving(readdressed("Λίμνη", "7"))};
    QTest::newRow("links removed in place, then a new card")
        << QList<BoxStep>{saving(bodyEdit("Four", [](ZettelCard &c) { c.references.cardLinks.clear(); })),
               saving(linking(placedCard("4c", "Added", "lake"), "4A"))};
    // The hub's children lose their parent; its backlinks leave with it.
    QTest::newRow("hub changes its address") << QList<BoxStep>{saving(readdressed("Four", "6"))};
    // Backlinks and the hub lists stay in box order: the new hub comes
    // before the one already linking 4a.
    QTest::newRow("new hub before another hub")
        << QList<BoxStep>{saving(linking(hub(placedCard("3", "Three", "")), "4a"))};
    // Links waiting for an address resolve when a card takes it.
    QTest::newRow("new card at a linked address")
        << QList<BoxStep>{saving(linking(bodyEdit("Orphan", [](ZettelCard &c) { c.body = "edited"; }), "6")),
               saving(placedCard("6", "Six", "lake"))};
    // The links to 4a go over to the twin once the first holder is gone.
    QTest::newRow("first twin removed") << QList<BoxStep>{removing(titled(cards, "Four a"))};
    // Its children lose their parent, its backlinks leave with it.
    QTest::newRow("hub removed") << QList<BoxStep>{removing(titled(cards, "Four"))};
    // A link written in place to a card that then goes resolves to nothing.
    QTest::newRow("link added in place, then its target removed")
        << QList<BoxStep>{saving(linking(bodyEdit("Orphan", [](ZettelCard &c) { c.body = "edited"; }), "4a1")),
               removing(titled(cards, "Λίμνη"))};
    // The address freed by a removal is taken by a new card.
    QTest::newRow("removed, then a new card at its address")
        << QList<BoxStep>{removing(titled(cards, "Orphan")), saving(linking(placedCard("4b2c", "New", "lake"), "4a"))};
    QTest::newRow("moved, then removed") << QList<BoxStep>{saving(orphanAt4b), removing(orphanAt4b)};
}

void VaultIndexProjectionsTest::rebuildsEqualAFreshBuild()
{
    QFETCH(QList<BoxStep>, steps);

    // Each step saves a card of the box (in place, or moved when its address
    // changed), places a new one or removes one; the index after them equals
    // a build of the cards they leave.
    QList<ZettelCard> cards = sampleCards();
    const VaultIndex patched = applyingSteps(cards, steps);
    const VaultIndex fresh = indexOf(cards, patched.indexEntries());

    QCOMPARE(patched.cards(), fresh.cards());
    QCOMPARE(patched.neighborhoodProjection(), fresh.neighborhoodProjection());
    QCOMPARE(patched.contextProjection(), fresh.contextProjection());
    QCOMPARE(patched.anchorProjection(), fresh.anchorProjection());
    QCOMPARE(patched.indexEntryProjection(), fresh.indexEntryProjection());
    QCOMPARE(patched.vaultMapProjection(), fresh.vaultMapProjection());
    QCOMPARE(dump(patched), dump(fresh));
    QCOMPARE(patched.occupiedZettelIDs(), fresh.occupiedZettelIDs());
    QCOMPARE(patched.diagnostics(), fresh.diagnostics());
    using Scope = CardFieldSearch::Scope;
    for (const Scope scope : {Scope::main, Scope::pending, Scope::hubs, Scope::literature})
        QCOMPARE(patched.cardFieldSearchIndex().records(scope), fresh.cardFieldSearchIndex().records(scope));
}

void VaultIndexProjectionsTest::mapProjectionReadLateEqualsOnePatchedStepByStep_data()
{
    rebuildsEqualAFreshBuild_data();
    // Saves in place override a card's edges rather than build them again;
    // past a number of them waiting, the projection is made on the spot.
    const ZettelCard orphan = titled(sampleCards(), "Orphan");
    QList<BoxStep> saves;
    for (int save = 0; save < 40; ++save) {
        ZettelCard card = linking(orphan, save % 2 == 0 ? "4a" : "4a1");
        card.body = QStringLiteral("save %1").arg(save);
        saves.append(saving(card));
    }
    QTest::newRow("many saves in place") << saves;
}

void VaultIndexProjectionsTest::mapProjectionReadLateEqualsOnePatchedStepByStep()
{
    QFETCH(QList<BoxStep>, steps);

    // No window reads the index's map projection, so an index makes it when
    // first asked: the value then is the one that patching it at every step
    // gives, overrides included.
    QList<ZettelCard> lateCards = sampleCards();
    const VaultIndex readLate = applyingSteps(lateCards, steps);
    QList<ZettelCard> eachStepCards = sampleCards();
    const VaultIndex readEachStep = applyingSteps(eachStepCards, steps, true);

    QCOMPARE(readLate.vaultMapProjection(), readEachStep.vaultMapProjection());
}

QTEST_GUILESS_MAIN(VaultIndexProjectionsTest)
#include "tst_vault_index_projections.moc"
