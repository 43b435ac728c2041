/*
 * Checks the map drawn from cards and literature notes: its nodes, the tables that find a node by
 * address or citekey, and the edges made from links and citations. Sample cards and notes are
 * projected with makeVaultMapProjection and compared as text, then patched through replacingCard
 * and compared with a projection built anew from the edited cards. Edges sit in a base table with
 * overrides by source on top, and effectiveEdges combines the two. An edit that keeps the card's
 * id leaves an override, while a changed id folds the overrides into the base.
 */
#include "index/VaultMapProjection.h"
#include "model/ZettelMarkdownProfile.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QtTest>

#include <algorithm>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// The references are parsed again so that they match the new text; setting the body alone would
// leave the old links on the card. The card is taken by value, so the caller's copy stays as it
// was.
template <typename Card> Card withBody(Card card, const QString &body)
{
    card.body = body;
    card.references = ZettelMarkdownProfile::parse(body).references;
    return card;
}

// Twins at 4a (4a--cats.md first in box order), a legacy root, a hub, a
// card with a Greek title, and two literature notes citing each other's
// keys.
QList<ZettelCard> sampleCards()
{
    // Card 1 tries different spellings: an address in upper case, a label with spaces around it
    // and a label of spaces only. Card 2 links to itself, and 4a--cats.md links to card 1 twice.
    return {
        withBody(placedCard(QStringLiteral("0"), QStringLiteral("Zero")),
            QStringLiteral("Nothing resolves: [[99]] [@nobody]")),
        withBody(placedCard(QStringLiteral("1"), QStringLiteral("One")),
            QStringLiteral("See [[4A]], [[4a|  Cats  ]], [[4a|   ]] and [@SMITH2020].")),
        hub(withBody(placedCard(QStringLiteral("2"), QStringLiteral("Hub")), QStringLiteral("[[5]] [[2]]"))),
        withBody(placedCard(QStringLiteral("4a"), QStringLiteral("Cats"), {}, {}, QStringLiteral("4a--cats.md")),
            QStringLiteral("[[1]] and again [[1]]")),
        withBody(placedCard(QStringLiteral("4a"), QStringLiteral("Copy"), {}, {}, QStringLiteral("4a--copy.md")),
            QStringLiteral("[[0]]")),
        withBody(placedCard(QStringLiteral("5"), QStringLiteral("Ωμέγα")), QStringLiteral("[@jones]")),
    };
}

QList<LiteratureNote> sampleNotes()
{
    return {
        withBody(literatureNote(QStringLiteral("Jones"), QStringLiteral("Jones 1999")), QStringLiteral("[[5]]")),
        withBody(
            literatureNote(QStringLiteral("smith2020"), QStringLiteral("Smith")), QStringLiteral("[@Jones, p. 3]")),
    };
}

// Cuts the path down to its file name to keep expected lines short. Without a slash, lastIndexOf
// gives -1 and the whole text is returned. Folders are lost, so these lines cannot tell apart
// files of one name in different folders.
QString name(const VaultMapNodeID &id)
{
    return id.id.mid(id.id.lastIndexOf(u'/') + 1);
}

QString edgeLine(const VaultMapEdge &edge)
{
    return name(edge.sourceID) + QStringLiteral(" -> ") + name(edge.targetID) + u' ' + rawValue(edge.kind)
        + QStringLiteral(" [") + edge.label + QStringLiteral("] ") + edge.rawText;
}

QStringList edgeLines(const QList<VaultMapEdge> &edges)
{
    QStringList lines;
    for (const VaultMapEdge &edge : edges)
        lines.append(edgeLine(edge));
    return lines;
}

// Nodes in order, then the effective edges (sources in node order), then
// the display tables sorted.
QString dump(const VaultMapProjection &projection)
{
    QStringList lines;
    for (const VaultMapNode &node : projection.nodes) {
        lines.append(
            (node.kind == VaultMapNode::Kind::placed ? QStringLiteral("placed ") : QStringLiteral("literature "))
            + name(node.id) + u' ' + node.displayID + QStringLiteral(" [") + node.title + u']'
            + (node.isHub ? QStringLiteral(" hub") : QString()));
    }
    lines += edgeLines(projection.effectiveEdges());
    QStringList table;
    for (auto it = projection.placedNodeIDsByDisplayID.cbegin(); it != projection.placedNodeIDsByDisplayID.cend(); ++it)
        table.append(QStringLiteral("zettel ") + it.key() + QStringLiteral(" = ") + name(*it));
    for (auto it = projection.literatureNodeIDsByDisplayID.cbegin();
         it != projection.literatureNodeIDsByDisplayID.cend(); ++it)
        table.append(QStringLiteral("citekey ") + it.key() + QStringLiteral(" = ") + name(*it));
    // Sorting makes the text independent of the order in which the tables are walked, and puts the
    // citekey lines before the zettel lines.
    table.sort();
    return (lines + table).join(u'\n');
}

// Everything a fresh build answers: nodes, tables and the effective edges
// as a multiset (overrides and the order of sources may differ).
void compareWithFreshBuild(const VaultMapProjection &patched, const QList<ZettelCard> &cards)
{
    const VaultMapProjection fresh = makeVaultMapProjection(cards, sampleNotes());
    QCOMPARE(patched.nodes, fresh.nodes);
    QCOMPARE(patched.placedNodeIDsByDisplayID, fresh.placedNodeIDsByDisplayID);
    QCOMPARE(patched.literatureNodeIDsByDisplayID, fresh.literatureNodeIDsByDisplayID);
    // Sorted lines keep their repeats, so an edge lost or doubled still shows. They hold file
    // names only; the full paths are covered by the node comparison above.
    QStringList patchedEdges = edgeLines(patched.effectiveEdges());
    QStringList freshEdges = edgeLines(fresh.effectiveEdges());
    patchedEdges.sort();
    freshEdges.sort();
    QCOMPARE(patchedEdges, freshEdges);
}

} // namespace

class VaultMapProjectionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void buildsNodesAndResolvedEdges();
    void emptyVault();
    void edgeIDs();
    void patchesAnEditedCard_data();
    void patchesAnEditedCard();
    void sameIDPatchOverridesOnlyTheCardsEdges();
    void changedIDFoldsOverridesIntoTheBase();
};

void VaultMapProjectionTest::buildsNodesAndResolvedEdges()
{
    const VaultMapProjection projection = makeVaultMapProjection(sampleCards(), sampleNotes());
    // For card 1, [[4A]] finds 4a--cats.md, the first twin, and keeps 4A as its label. The label
    // in [[4a|  Cats  ]] is trimmed to Cats, the blank one falls back to 4a, and [@SMITH2020]
    // finds smith2020 despite its case. [[99]] and [@nobody] in card 0 have no target and give no
    // edge. [@Jones, p. 3] gets the label Jones, while its raw text keeps the page.
    const QString expected = QStringLiteral("placed 0--card.md 0 [Zero]\n"
                                            "placed 1--card.md 1 [One]\n"
                                            "placed 2--card.md 2 [Hub] hub\n"
                                            "placed 4a--cats.md 4a [Cats]\n"
                                            "placed 4a--copy.md 4a [Copy]\n"
                                            "placed 5--card.md 5 [Ωμέγα]\n"
                                            "literature Jones--note.md Jones [Jones 1999]\n"
                                            "literature smith2020--note.md smith2020 [Smith]\n"
                                            "1--card.md -> 4a--cats.md cardLink [4A] [[4A]]\n"
                                            "1--card.md -> 4a--cats.md cardLink [Cats] [[4a|  Cats  ]]\n"
                                            "1--card.md -> 4a--cats.md cardLink [4a] [[4a|   ]]\n"
                                            "1--card.md -> smith2020--note.md citation [SMITH2020] [@SMITH2020]\n"
                                            "2--card.md -> 5--card.md cardLink [5] [[5]]\n"
                                            "2--card.md -> 2--card.md cardLink [2] [[2]]\n"
                                            "4a--cats.md -> 1--card.md cardLink [1] [[1]]\n"
                                            "4a--cats.md -> 1--card.md cardLink [1] [[1]]\n"
                                            "4a--copy.md -> 0--card.md cardLink [0] [[0]]\n"
                                            "5--card.md -> Jones--note.md citation [jones] [@jones]\n"
                                            "Jones--note.md -> 5--card.md cardLink [5] [[5]]\n"
                                            "smith2020--note.md -> Jones--note.md citation [Jones] [@Jones, p. 3]\n"
                                            "citekey jones = Jones--note.md\n"
                                            "citekey smith2020 = smith2020--note.md\n"
                                            "zettel 0 = 0--card.md\n"
                                            "zettel 1 = 1--card.md\n"
                                            "zettel 2 = 2--card.md\n"
                                            "zettel 4a = 4a--cats.md\n"
                                            "zettel 5 = 5--card.md");
    QCOMPARE(dump(projection), expected);

    // A card whose references all resolve to nothing has no base entry;
    // edges are stored only for sources that have some.
    QVERIFY(!projection.baseEdgesBySourceID.contains(VaultMapNodeID::placed(cardPath(QStringLiteral("0--card.md")))));
    // Six cards and two notes make eight nodes, and all but card 0 have at least one edge, which
    // leaves 7.
    QCOMPARE(projection.baseEdgesBySourceID.size(), 7);
    QVERIFY(projection.edgeOverridesBySourceID.isEmpty());
}

void VaultMapProjectionTest::emptyVault()
{
    const VaultMapProjection projection = makeVaultMapProjection({}, {});
    // Empty input has to give the default value whether the projection is made from cards or, as
    // below, from nodes and edges.
    QCOMPARE(projection, VaultMapProjection());
    QVERIFY(projection.effectiveEdges().isEmpty());
    QCOMPARE(normalizedMapProjection({}, {}), projection);
}

void VaultMapProjectionTest::edgeIDs()
{
    // The id joins source, target, kind and raw text with hyphens. In the quoted path, the quote
    // and the backslash get a backslash in front, newline and tab become their two-character
    // escapes, and control character 1 is written as its number in braces. The letter ω stays as
    // it is.
    const VaultMapEdge edge{VaultMapNodeID::placed(QStringLiteral("/v/a\"b\\c\nd\te\x01.md")),
        VaultMapNodeID::literature(QStringLiteral("/v/ω.md")), VaultMapEdge::Kind::citation, QStringLiteral("label"),
        QStringLiteral("[@k]")};
    QCOMPARE(edge.id(),
        QStringLiteral("placed(\"/v/a\\\"b\\\\c\\nd\\te\\u{1}.md\")-literature(\"/v/"
                       "ω.md\")-citation-[@k]"));

    // The label is not part of the id: a link written twice gives equal ids.
    const VaultMapProjection projection = makeVaultMapProjection(sampleCards(), sampleNotes());
    const QList<VaultMapEdge> twice
        = projection.baseEdgesBySourceID.value(VaultMapNodeID::placed(cardPath(QStringLiteral("4a--cats.md"))));
    // Both edges are kept although their ids are equal, so an id alone cannot serve as a unique
    // key.
    QCOMPARE(twice.size(), 2);
    QCOMPARE(twice.at(0).id(), twice.at(1).id());
    QCOMPARE(twice.at(0).id(),
        QStringLiteral("placed(\"/vault/cards/4a--cats.md\")-placed(\"/"
                       "vault/cards/1--card.md\")-cardLink-[[1]]"));
}

// An empty newFileName or zettelID means that the card keeps its own. Title, body and hub state
// are applied in each row, so a row that changes one of them repeats the others from the sample.
void VaultMapProjectionTest::patchesAnEditedCard_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("newFileName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("isHub");
    QTest::addColumn<QString>("zettelID");

    const QString same;
    QTest::newRow("new body") << QStringLiteral("1--card.md") << same << QStringLiteral("One")
                              << QStringLiteral("Only [[5]] and [@jones] now") << false << QString();
    QTest::newRow("links removed") << QStringLiteral("1--card.md") << same << QStringLiteral("One")
                                   << QStringLiteral("No links") << false << QString();
    QTest::newRow("new title") << QStringLiteral("5--card.md") << same << QStringLiteral("Ωμέγα νέα")
                               << QStringLiteral("[@jones]") << false << QString();
    QTest::newRow("becomes a hub") << QStringLiteral("4a--cats.md") << same << QStringLiteral("Cats")
                                   << QStringLiteral("[[1]] and again [[1]]") << true << QString();
    // [[4a]] written in the second twin leads to the first, 4a--cats.md, and not back to the card
    // itself.
    QTest::newRow("second twin edited") << QStringLiteral("4a--copy.md") << same << QStringLiteral("Copy")
                                        << QStringLiteral("[[4a]] [[2]]") << false << QString();
    // A new file name that keeps the card's place in box order: every edge
    // that pointed at the card follows it.
    QTest::newRow("renamed") << QStringLiteral("4a--cats.md") << QStringLiteral("4a--bats.md") << QStringLiteral("Cats")
                             << QStringLiteral("[[1]] [[4a]]") << false << QString();
    QTest::newRow("renamed, address in upper case")
        << QStringLiteral("4a--cats.md") << QStringLiteral("4A--cats.md") << QStringLiteral("Cats")
        << QStringLiteral("[[4A]]") << false << QStringLiteral("4A");
    // Card 2 and the note Jones both link to card 5, so their edges have to follow it to the new
    // path, while the empty body removes the card's own citation.
    QTest::newRow("renamed into a folder") << QStringLiteral("5--card.md") << QStringLiteral("sub/5--omega.md")
                                           << QStringLiteral("Ωμέγα") << QStringLiteral("") << false << QString();
}

void VaultMapProjectionTest::patchesAnEditedCard()
{
    QFETCH(QString, fileName);
    QFETCH(QString, newFileName);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, isHub);
    QFETCH(QString, zettelID);

    QList<ZettelCard> cards = sampleCards();
    const VaultMapProjection built = makeVaultMapProjection(cards, sampleNotes());
    // The card is found by path and not by address, because two cards share 4a.
    const auto position = std::find_if(
        cards.begin(), cards.end(), [&](const ZettelCard &card) { return card.id == cardPath(fileName); });
    QVERIFY(position != cards.end());
    const ZettelCard old = *position;
    ZettelCard edited = withBody(old, body);
    edited.title = title;
    if (!newFileName.isEmpty())
        edited.id = edited.fileURL = cardPath(newFileName);
    // The written address and its parsed form have to agree, so both are set.
    if (!zettelID.isEmpty()) {
        edited.zettelID = zettelID;
        edited.folgezettel = FolgezettelID::parse(zettelID);
    }
    edited.metadata.insert(QStringLiteral("hub"), isHub ? QStringLiteral("true") : QStringLiteral("no"));
    *position = edited;

    const VaultMapProjection patched = built.replacingCard(old, edited);
    compareWithFreshBuild(patched, cards);
    // A second patch of the same card starts from the first one's result.
    ZettelCard again = withBody(edited, QStringLiteral("[[0]] [@smith2020]"));
    *position = again;
    // The old card is now edited, since that is what patched holds. In the renamed rows the first
    // card's id is no longer in the projection.
    compareWithFreshBuild(patched.replacingCard(edited, again), cards);
}

void VaultMapProjectionTest::sameIDPatchOverridesOnlyTheCardsEdges()
{
    const QList<ZettelCard> cards = sampleCards();
    const VaultMapProjection built = makeVaultMapProjection(cards, sampleNotes());
    const ZettelCard old = cards.at(1);
    const VaultMapNodeID source = VaultMapNodeID::placed(old.id);

    const VaultMapProjection patched = built.replacingCard(old, withBody(old, QStringLiteral("No links left")));
    // The fallback list has one edge, so a missing override would compare as unequal. Only an
    // override that exists and is empty passes; it is what hides the card's base edges.
    QCOMPARE(patched.edgeOverridesBySourceID.value(source, {VaultMapEdge()}), QList<VaultMapEdge>());
    // The base still holds the four old edges of card 1, and effectiveEdges has to leave them out.
    QCOMPARE(patched.baseEdgesBySourceID, built.baseEdgesBySourceID);
    QCOMPARE(patched.nodes, built.nodes);
    for (const VaultMapEdge &edge : patched.effectiveEdges())
        QVERIFY(edge.sourceID != source);
}

// A new id also concerns edges held by other sources, since they name the card as their target. An
// override for the card alone would not reach those.
void VaultMapProjectionTest::changedIDFoldsOverridesIntoTheBase()
{
    const QList<ZettelCard> cards = sampleCards();
    const ZettelCard one = cards.at(1);
    // This patch keeps the id, so it leaves an override for the rename below to fold in.
    const VaultMapProjection overridden
        = makeVaultMapProjection(cards, sampleNotes()).replacingCard(one, withBody(one, QStringLiteral("[[5]]")));
    QCOMPARE(overridden.edgeOverridesBySourceID.size(), 1);

    ZettelCard renamed = withBody(one, QStringLiteral("[[5]]"));
    renamed.id = renamed.fileURL = cardPath(QStringLiteral("1--renamed.md"));
    // The old card is passed with the body [[5]], as overridden holds it, and not as the samples
    // have it.
    const VaultMapProjection patched = overridden.replacingCard(withBody(one, QStringLiteral("[[5]]")), renamed);
    QVERIFY(patched.edgeOverridesBySourceID.isEmpty());
    QCOMPARE(patched, normalizedMapProjection(patched.nodes, patched.effectiveEdges()));
    const VaultMapNodeID oldID = VaultMapNodeID::placed(one.id);
    for (const VaultMapEdge &edge : patched.effectiveEdges())
        QVERIFY(edge.sourceID != oldID && edge.targetID != oldID);
    QCOMPARE(patched.nodes.at(1).id, VaultMapNodeID::placed(renamed.id));
    QCOMPARE(edgeLines(patched.baseEdgesBySourceID.value(VaultMapNodeID::placed(renamed.id))),
        QStringList{QStringLiteral("1--renamed.md -> 5--card.md cardLink [5] [[5]]")});
    // Both copies of the doubled link get the new target. Label and raw text stay 1 and [[1]],
    // because the file name changed but the address did not.
    QCOMPARE(
        edgeLines(patched.baseEdgesBySourceID.value(VaultMapNodeID::placed(cardPath(QStringLiteral("4a--cats.md"))))),
        QStringList(2, QStringLiteral("4a--cats.md -> 1--renamed.md cardLink [1] [[1]]")));
}

QTEST_GUILESS_MAIN(VaultMapProjectionTest)
#include "tst_vault_map_projection.moc"
