/*
 * Checks how a list of cards becomes the tree and the links of the map. The main test builds a
 * model from a few cards, writes it out as text with dump() and compares that with a literal, so
 * the order of nodes and links is tested along with their content; verifyInvariants() then checks
 * structure that the text leaves out. Node positions are held against a second run of the layout
 * over the model's own child lists. Each test builds its own model, so the tests do not depend on
 * their order.
 */
#include "map/VaultMapDisplayModel.h"
#include "map/VaultMapLayout.h"
#include "model/ZettelMarkdownProfile.h"
#include "support/TestCards.h"

#include <QtTest>

#include <cmath>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// A placed card titled `title`, filed as "<title>.md", with the card links
// of `body` parsed.
ZettelCard card(const QString &address, const QString &title, const QString &body = QString())
{
    // The title also makes the file name, so two cards at one address are different files as long
    // as their titles differ.
    ZettelCard card = placedCard(address, title, body, std::nullopt, title + QStringLiteral(".md"));
    card.references = ZettelMarkdownProfile::parseReferences(body);
    return card;
}

QString name(const VaultMapDisplayModel &model, const VaultMapDisplayNodeID &id)
{
    return id.isOrigin() ? QStringLiteral("origin") : model.nodesByID.value(id).title;
}

// Nodes in order with where they hang, then the authored links.
QString dump(const VaultMapDisplayModel &model)
{
    QStringList lines;
    for (const VaultMapDisplayNode &node : model.nodes) {
        // The origin has no parent, so letting it through to *node.parentID below would
        // dereference an empty optional.
        if (node.id.isOrigin())
            continue;
        lines.append(node.title + QStringLiteral(" (") + node.displayID + QStringLiteral(") depth ")
            + QString::number(node.depth) + QStringLiteral(" under ") + name(model, *node.parentID)
            + (node.isHub ? QStringLiteral(" hub") : QString()));
    }
    for (const VaultMapAuthoredLinkEdge &link : model.authoredLinks) {
        lines.append(name(model, link.sourceID) + QStringLiteral(" -> ") + name(model, link.targetID)
            + QStringLiteral(" [") + link.label + QStringLiteral("] ") + link.rawText
            + (link.followsFolgezettelStructure ? QStringLiteral(" follows") : QString()));
    }
    // No newline follows the last line, so the expected texts must end without one.
    return lines.join(u'\n');
}

// The invariants every built model keeps.
void verifyInvariants(const VaultMapDisplayModel &model)
{
    // first() needs a non-empty list, so this comes before the rest. A failed check returns from
    // this helper alone, not from the calling test, so nothing that relies on the invariants
    // should follow the call.
    QVERIFY(!model.nodes.isEmpty());
    QCOMPARE(model.nodes.first().id, VaultMapDisplayNodeID::origin());
    QCOMPARE(model.nodesByID.size(), model.nodes.size());
    // Every node but the origin has exactly one edge into it, and edges keep the order of the
    // nodes: edge i − 1 leads to node i.
    QCOMPARE(model.edges.size(), model.nodes.size() - 1);
    for (qsizetype i = 1; i < model.nodes.size(); ++i) {
        const VaultMapDisplayNode &node = model.nodes.at(i);
        QCOMPARE(model.edges.at(i - 1), (VaultMapDisplayEdge{*node.parentID, node.id}));
        // The parent is read from the table, so its copy there must have the finished child list,
        // not only the one in nodes.
        QVERIFY(model.nodesByID.value(*node.parentID).childIDs.contains(node.id));
    }
    for (const VaultMapAuthoredLinkEdge &link : model.authoredLinks) {
        QVERIFY(link.sourceID != link.targetID);
        QVERIFY(model.nodesByID.contains(link.sourceID) && model.nodesByID.contains(link.targetID));
    }
}

} // namespace

class DisplayModelTest : public QObject {
    Q_OBJECT

private slots:
    void buildsTheFolgezettelTree_data();
    void buildsTheFolgezettelTree();
    void emptyVaultHasTheOriginAlone();
    void mapCardOrderBreaksAddressTiesByTitle_data();
    void mapCardOrderBreaksAddressTiesByTitle();
    void nodesTakeTheirPositionsFromTheLayout();
    void idsQuoteTheCardID();
};

// The rows give the text of dump(). Depth there counts address segments, not steps in the tree:
// 4a1 has the three segments 4, a and 1 and stays at depth 3 whether it hangs under 4a, under 4 or
// under the origin.
void DisplayModelTest::buildsTheFolgezettelTree_data()
{
    QTest::addColumn<QList<ZettelCard>>("cards");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a missing prefix is skipped")
        << QList<ZettelCard>{card("4", "Four"), card("4a1", "Deep")}
        << "Four (4) depth 1 under origin\n"
           "Deep (4a1) depth 3 under Four";
    QTest::newRow("a card without any prefix is a root")
        << QList<ZettelCard>{card("4a1", "Deep")} << "Deep (4a1) depth 3 under origin";
    // Twins at 4a: by title, not by file name or input order; the first
    // twin takes the address, so 4a1 hangs under it.
    QTest::newRow("twins by title")
        << QList<ZettelCard>{card("4a", "B"), card("4a", "A"), card("4a1", "Child")}
        << "A (4a) depth 2 under origin\n"
           "B (4a) depth 2 under origin\n"
           "Child (4a1) depth 3 under A";
    // Numbers are ordered by value, so 10 comes after 2, and a card is followed by its branch
    // before the next root.
    QTest::newRow("input out of order is sorted")
        << QList<ZettelCard>{card("2", "Two"), card("1b", "OneB"), card("10", "Ten"), card("1", "One"),
               card("1a", "OneA")}
        << "One (1) depth 1 under origin\n"
           "OneA (1a) depth 2 under One\n"
           "OneB (1b) depth 2 under One\n"
           "Two (2) depth 1 under origin\n"
           "Ten (10) depth 1 under origin";
    // The legacy 4a0 is placed like a valid address; the invalid one has
    // no node, and links to or from it vanish.
    QTest::newRow("invalid addresses are left out")
        << QList<ZettelCard>{hub(card("4", "Four", "[[x-1]] [[4a0]]")), card("4a0", "Legacy"),
               card("x-1", "Broken", "[[4]]")}
        << "Four (4) depth 1 under origin hub\n"
           "Legacy (4a0) depth 3 under Four\n"
           "Four -> Legacy [4a0] [[4a0]] follows";
    // Card 4 links to itself and to 9, which has no card; neither link is kept. A link follows the
    // structure between a card and its tree parent, in either direction: 4a to 4b joins siblings
    // and 4a1 to 4 skips a level, so these do not. The label is the trimmed text after the bar, or
    // the target as typed when that is missing or blank. Both links from the leaf to 4a are kept,
    // since repeats are not merged.
    QTest::newRow("links between relatives")
        << QList<ZettelCard>{card("4", "Four", "[[4a]] [[4]] [[9]]"), card("4a", "Four A", "[[4|up]] [[4b]]"),
               card("4a1", "Leaf", "[[4|  root  ]] [[4A|  ]] [[4A]]"), card("4b", "Four B")}
        << "Four (4) depth 1 under origin\n"
           "Four A (4a) depth 2 under Four\n"
           "Leaf (4a1) depth 3 under Four A\n"
           "Four B (4b) depth 2 under Four\n"
           "Four -> Four A [4a] [[4a]] follows\n"
           "Four A -> Four [up] [[4|up]] follows\n"
           "Four A -> Four B [4b] [[4b]]\n"
           "Leaf -> Four [root] [[4|  root  ]]\n"
           "Leaf -> Four A [4A] [[4A|  ]] follows\n"
           "Leaf -> Four A [4A] [[4A]] follows";
    // Without 4a, 4 is the tree parent of 4a1.
    QTest::newRow("a link to the grandparent follows when the parent is missing")
        << QList<ZettelCard>{card("4", "Four"), card("4a1", "Leaf", "[[4]]")}
        << "Four (4) depth 1 under origin\n"
           "Leaf (4a1) depth 3 under Four\n"
           "Leaf -> Four [4] [[4]] follows";
    // The target table is keyed by the address lower-cased but not trimmed,
    // and the first twin in map card order keeps it.
    QTest::newRow("links resolve to the first twin")
        << QList<ZettelCard>{card("1", "One", "[[4A]]"), card("4a", "B"), card("4a", "A")}
        << "One (1) depth 1 under origin\n"
           "A (4a) depth 2 under origin\n"
           "B (4a) depth 2 under origin\n"
           "One -> A [4A] [[4A]]";
}

void DisplayModelTest::buildsTheFolgezettelTree()
{
    QFETCH(QList<ZettelCard>, cards);
    QFETCH(QString, expected);
    const VaultMapDisplayModel model = buildVaultMapDisplayModel(cards);
    QCOMPARE(dump(model), expected);
    verifyInvariants(model);
}

void DisplayModelTest::emptyVaultHasTheOriginAlone()
{
    const VaultMapDisplayModel model = buildVaultMapDisplayModel({});
    // The values follow the order of the node's fields, so a field added in the middle must be
    // added here too. The origin has no card and no parent, and its depth 0 puts single-segment
    // cards at depth 1.
    const VaultMapDisplayNode origin{VaultMapDisplayNodeID::origin(), std::nullopt, QStringLiteral("0"),
        QStringLiteral("Folgezettel origin"), false, 0, QPointF(0, 0), std::nullopt, {}, {}};
    QCOMPARE(model.nodes, QList<VaultMapDisplayNode>{origin});
    QVERIFY(model.edges.isEmpty());
    QVERIFY(model.authoredLinks.isEmpty());
    QCOMPARE(model.nodesByID, (QHash<VaultMapDisplayNodeID, VaultMapDisplayNode>{{origin.id, origin}}));
    // Unlike the model before any vault, which has no origin either.
    QVERIFY(VaultMapDisplayModel::empty().nodes.isEmpty());
    QVERIFY(!(model == VaultMapDisplayModel::empty()));
}

void DisplayModelTest::mapCardOrderBreaksAddressTiesByTitle_data()
{
    QTest::addColumn<ZettelCard>("first");
    QTest::addColumn<ZettelCard>("second");
    QTest::addColumn<bool>("precedes");

    QTest::newRow("address decides") << card("4", "Z") << card("4a", "A") << true;
    // Compared as text, 10 would come before 9.
    QTest::newRow("numbers by value") << card("9", "A") << card("10", "A") << true;
    QTest::newRow("equal address, title decides") << card("4a", "B") << card("4a", "A") << false;
    QTest::newRow("titles in numeric order") << card("4a", "Part 2") << card("4a", "Part 10") << true;
    // A card does not precede its equal; std::sort and its kin need such a strict order.
    QTest::newRow("equal address and title") << card("4a", "A") << card("4a", "A") << false;
}

void DisplayModelTest::mapCardOrderBreaksAddressTiesByTitle()
{
    QFETCH(ZettelCard, first);
    QFETCH(ZettelCard, second);
    QFETCH(bool, precedes);
    QCOMPARE(vaultMapCardPrecedes(first, second), precedes);
}

void DisplayModelTest::nodesTakeTheirPositionsFromTheLayout()
{
    const VaultMapDisplayModel model
        = buildVaultMapDisplayModel({card("1", "One"), card("1a", "OneA"), card("1b", "OneB"), card("2", "Two")});
    const VaultMapDisplayNodeID origin = VaultMapDisplayNodeID::origin();
    VaultMapChildren children;
    // Leaves get no entry rather than an empty list.
    for (const VaultMapDisplayNode &node : model.nodes) {
        if (!node.childIDs.isEmpty())
            children.insert(node.id, node.childIDs);
    }
    const VaultMapPlacements placements
        = layoutVaultMapTree(children.value(origin), children, vaultMapLeafCounts(children), origin);
    QCOMPARE(placements.size(), model.nodes.size());
    for (const VaultMapDisplayNode &node : model.nodes) {
        QCOMPARE(node.basePosition.x(), placements.value(node.id).basePosition.x());
        QCOMPARE(node.basePosition.y(), placements.value(node.id).basePosition.y());
        QCOMPARE(node.localStep, placements.value(node.id).localStep);
    }
    // The first root, the heavier one, starts its wedge straight up.
    QVERIFY(model.nodes.at(1).basePosition.x() > 0);
}

void DisplayModelTest::idsQuoteTheCardID()
{
    // The quote marks and the backslash reach the id by way of the file name, which card() makes
    // from the title; both must come out escaped.
    const ZettelCard quoted = card("4", QStringLiteral("say \"hi\"\\"), "[[5]]");
    const VaultMapDisplayModel model = buildVaultMapDisplayModel({quoted, card("5", "Five")});
    QCOMPARE(model.edges.first().id(), QStringLiteral(R"(origin-placed("/vault/cards/say \"hi\"\\.md"))"));
    // A link's id ends in its raw text, which keeps apart two links between the same cards that
    // are written differently, such as [[4A]] and [[4A|  ]] above.
    QCOMPARE(model.authoredLinks.first().id(),
        QStringLiteral(R"(placed("/vault/cards/say \"hi\"\\.md")-placed("/vault/cards/Five.md")-[[5]])"));
}

QTEST_GUILESS_MAIN(DisplayModelTest)
#include "tst_display_model.moc"
