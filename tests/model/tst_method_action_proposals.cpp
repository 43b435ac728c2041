/*
 * Checks which ids are proposed for a new card next to a placed one: one id under it and one
 * beside it, both passing over ids already taken. The card is built through the document parser
 * and the taken ids come as a set, so the main table needs only strings. The helpers that advance
 * a run of letters and split an id into segments are also tested on their own.
 */
#include "model/MethodActionProposal.h"

#include <QtTest>

using namespace sarvinel;

namespace {

ZettelCard placedCard(const QString &zettelID)
{
    const auto card = ZettelCard::fromDocument(ParsedCardDocument::fromText(
        ":ZETTEL:\n:type: zettel\n:zettel-id: " + zettelID + "\n:END:\nx", QStringLiteral("/v/cards/c.md")));
    Q_ASSERT(card);
    return *card;
}

// Skipping empty parts makes an empty text an empty set, not a set holding one empty id.
QSet<QString> occupied(const QString &commaSeparated)
{
    const QStringList ids = commaSeparated.split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(ids.begin(), ids.end());
}

} // namespace

class MethodActionProposalsTest : public QObject {
    Q_OBJECT

private slots:
    void proposals_data();
    void proposals();
    void proposalTexts();
    void noProposals();
    void letterRuns_data();
    void letterRuns();
    void rawSegments();
};

void MethodActionProposalsTest::proposals_data()
{
    QTest::addColumn<QString>("zettelID");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("under");
    QTest::addColumn<QString>("beside");

    // Numbers and letters alternate: under 4 comes a letter, 4a, and under 4a a number, 4a1. The
    // id beside advances the last segment instead, so 4 gives 5.
    QTest::newRow("root, nothing taken") << "4" << "" << "4a" << "5";
    QTest::newRow("siblings taken") << "4a1" << "4a2,4a3" << "4a1a" << "4a4";
    QTest::newRow("child taken") << "4a1" << "4a1a" << "4a1b" << "4a2";
    // The first free id is taken, not the one after the highest: with 4a and 4c in use, 4b is
    // proposed.
    QTest::newRow("gap is filled") << "4" << "4a,4c,5" << "4b" << "6";
    QTest::newRow("z carries") << "4z" << "" << "4z1" << "4aa";
    // Letters carry from the right: in az the z becomes a and the a becomes b, giving ba. In zz
    // both wrap and one more a is added.
    QTest::newRow("az carries") << "4az" << "" << "4az1" << "4ba";
    QTest::newRow("zz grows") << "4zz" << "" << "4zz1" << "4aaa";
    QTest::newRow("numbers advance by value") << "4a9" << "" << "4a9a" << "4a10";
    QTest::newRow("plain digits past a thousand") << "4a999" << "" << "4a999a" << "4a1000";
    QTest::newRow("case-insensitive occupation") << "4a" << "4b" << "4a1" << "4c";
    QTest::newRow("earlier runs keep their case") << "4A1" << "" << "4A1a" << "4A2";
    QTest::newRow("advanced letters are lower case") << "4A" << "" << "4A1" << "4b";
    QTest::newRow("letter beyond z") << "4\u00E9" << "" << "4\u00E91" << "4aa";
    // This is the largest signed 64-bit number, so nothing can be placed beside it, but a card
    // under it is still possible.
    QTest::newRow("largest number has no successor") << "9223372036854775807" << ""
                                                     << "9223372036854775807a" << "<none>";
}

void MethodActionProposalsTest::proposals()
{
    QFETCH(QString, zettelID);
    QFETCH(QString, taken);
    QFETCH(QString, under);
    QFETCH(QString, beside);

    const MethodActionProposals result = methodActionProposals(placedCard(zettelID), occupied(taken));
    QCOMPARE(result.continueThought ? result.continueThought->proposedID : QStringLiteral("<none>"), under);
    QCOMPARE(result.branchThought ? result.branchThought->proposedID : QStringLiteral("<none>"), beside);
}

void MethodActionProposalsTest::proposalTexts()
{
    const MethodActionProposals result = methodActionProposals(placedCard("4"), {});
    // The extra parentheses keep the commas inside the braces from splitting the macro arguments.
    QCOMPARE(result.continueThought,
             (MethodActionProposal{MethodActionKind::continueThought, "4a", "Place under this card.", "4 -> 4a"}));
    QCOMPARE(result.branchThought,
             (MethodActionProposal{MethodActionKind::branchThought, "5",
                                   "Place beside this card under the same parent.", "4 -> 5"}));
}

void MethodActionProposalsTest::noProposals()
{
    QCOMPARE(methodActionProposals(std::nullopt, {}), MethodActionProposals());
    // A zero, a leading zero, a foreign sign or a letter at the start leaves the id without either
    // proposal, though a card can carry it.
    for (const QString id : {"0", "4a0", "4.1", "a1", "04"})
        QCOMPARE(methodActionProposals(placedCard(id), {}), MethodActionProposals());
}

void MethodActionProposalsTest::letterRuns_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("next");

    QTest::newRow("b") << "b" << "c";
    QTest::newRow("z") << "z" << "aa";
    QTest::newRow("az") << "az" << "ba";
    QTest::newRow("zz") << "zz" << "aaa";
    // The whole run comes back in lower case, not just the letter that advanced.
    QTest::newRow("capitals") << "Ab" << "ac";
    QTest::newRow("empty") << "" << "a";
}

void MethodActionProposalsTest::letterRuns()
{
    QFETCH(QString, run);
    QFETCH(QString, next);
    QCOMPARE(nextLetterRun(run), next);
}

void MethodActionProposalsTest::rawSegments()
{
    using Kind = RawMethodSegment::Kind;
    QCOMPARE(rawMethodSegments(u"12Ab3"), (QList<RawMethodSegment>{{Kind::number, "12"}, {Kind::letter, "Ab"},
                                                                     {Kind::number, "3"}}));
    // One sign that is neither letter nor digit empties the whole result; the 4 before it is not
    // returned.
    QCOMPARE(rawMethodSegments(u"4-a"), QList<RawMethodSegment>());
    QCOMPARE(rawMethodSegments(u""), QList<RawMethodSegment>());

    // An Arabic-Indic three counts as a digit in Unicode but is not read as 3 here: increment
    // succeeds and gives 1, not 4.
    RawMethodSegment unreadable{Kind::number, "\u0663"};
    QVERIFY(unreadable.increment());
    QCOMPARE(unreadable.rawValue, QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(MethodActionProposalsTest)
#include "tst_method_action_proposals.moc"
