#include "index/AnchorWords.h"
#include "index/VaultAnchorProjection.h"
#include "model/LongCardBody.h"
#include "platform/CodePoints.h"
#include "platform/Graphemes.h"
#include "platform/UnicodeProperties.h"
#include "support/TestCards.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Matches are shown one per line as "card title: reason".
QString dump(const QList<AnchorCandidateMatch> &matches, const QList<ZettelCard> &cards)
{
    QHash<QString, QString> titles;
    for (const ZettelCard &card : cards)
        titles.insert(card.id, card.title);
    QStringList lines;
    for (const AnchorCandidateMatch &match : matches)
        lines.append(titles.value(match.cardID, match.cardID) + QStringLiteral(": ") + match.reason);
    return lines.join(u'\n');
}

UnplacedCard inbox(const QString &title, const QString &body = QString())
{
    return inboxCard(QStringLiteral("20260101000000--inbox.md"), title, body);
}

// Deliberately not in box order: suggestions rank by address whatever the
// record order, the filter answers in record order.
QList<ZettelCard> sampleCards()
{
    return {
        placedCard(QStringLiteral("10"), QStringLiteral("Delta plain"), QStringLiteral("The river meets the delta.")),
        placedCard(QStringLiteral("4b"), QStringLiteral("Rivers"), QStringLiteral("river water")),
        placedCard(QStringLiteral("4a"), QStringLiteral("Flood"), QStringLiteral("river flood"), std::nullopt,
            QStringLiteral("4a--b.md")),
        placedCard(QStringLiteral("4a"), QStringLiteral("River notes"), QStringLiteral("Delta of the river"),
            std::nullopt, QStringLiteral("4a--a.md")),
        placedCard(QStringLiteral("2"), QStringLiteral("Ωμέγα"), QStringLiteral("δέλτα ποταμού")),
        placedCard(QStringLiteral("1"), QStringLiteral("Six words"),
            QStringLiteral("alpha bravo charlie delta echoes foxtrot")),
        placedCard(QStringLiteral("12a3"), QStringLiteral("Short"), QStringLiteral("a b c")),
    };
}

QList<ZettelCard> manyCards(int count)
{
    QList<ZettelCard> cards;
    for (int i = 1; i <= count; ++i)
        cards.append(placedCard(QString::number(i), QStringLiteral("Card %1").arg(i), QStringLiteral("shared river")));
    return cards;
}

ZettelCard edited(ZettelCard card, const QString &title, const QString &body)
{
    card.title = title;
    card.body = body;
    return card;
}

ZettelCard renamed(ZettelCard card, const QString &fileName)
{
    card.fileURL = cardPath(fileName);
    card.id = card.fileURL;
    return card;
}

// Words as "text/length" by their definition: runs of user-perceived
// characters of the whole text whose first code point is alphabetic or
// numeric, the length counted in such characters.
QStringList wordsByGraphemes(const QString &text)
{
    QStringList words;
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    qsizetype start = -1;
    qsizetype length = 0;
    for (qsizetype b = 0; b < boundaries.size(); ++b) {
        bool word = false;
        if (b + 1 < boundaries.size()) {
            qsizetype at = boundaries.at(b);
            const char32_t first = nextCodePoint(text, at);
            word = isAlphabetic(first) || hasNumericType(first);
        }
        if (word && start < 0) {
            start = boundaries.at(b);
            length = 0;
        }
        if (word) {
            ++length;
        } else if (start >= 0) {
            words.append(text.mid(start, boundaries.at(b) - start) + u'/' + QString::number(length));
            start = -1;
        }
    }
    return words;
}

QStringList wordsAsFound(const QString &text)
{
    QStringList words;
    anchors::forEachWord(text, [&](QStringView word, qsizetype length) {
        words.append(word.toString() + u'/' + QString::number(length));
    });
    return words;
}

} // namespace

class AnchorProjectionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void tokens_data();
    void tokens();
    void wordsAreRunsOfCharacters();
    void loweringMatchesQt();
    void suggestions_data();
    void suggestions();
    void suggestionLimits();
    void filter_data();
    void filter();
    void patchesAnswerLikeAFreshBuild();
    void longCardsEditLetsGoOfItsEarlierValue();
    void movedCardsAnswerLikeAFreshBuild();
    void largeBuildAnswersLikeSingleRecords();
    void vocabularyBeyondSixteenBitsAnswersLikeSingleRecords();
};

void AnchorProjectionTest::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("lower-cased, punctuation splits") << "River delta, RIVERS! river" << QStringList{"delta", "river", "rivers"};
    QTest::newRow("stop words and short words") << "Where with that this 1a 9z abc" << QStringList{};
    QTest::newRow("numbers are words") << "well-known 2026 ½½½½" << QStringList{"2026", "known", "well", "½½½½"};
    QTest::newRow("non-Latin scripts") << "Ωμέγα ΔΈΛΤΑ 一二三四" << QStringList{"δέλτα", "ωμέγα", "一二三四"};
    // Length counts user-perceived characters: a decomposed "été" is five
    // code units but three characters; "café" decomposed is four.
    QTest::newRow("combining marks") << QStringLiteral("e\u0301te\u0301 cafe\u0301") << QStringList{QStringLiteral("cafe\u0301")};
    // Circled letters are alphabetic only through Other_Alphabetic.
    QTest::newRow("mixed scripts and line ends") << QStringLiteral("Zürich-Łódź\r\nrivers x\u0301yzw")
                                                 << QStringList{"zürich", "łódź", "rivers", QStringLiteral("x\u0301yzw")};
    QTest::newRow("other alphabetic") << QStringLiteral("\u24B6\u24D1\u24D2\u24D3") << QStringList{QStringLiteral("\u24D0\u24D1\u24D2\u24D3")};
}

void AnchorProjectionTest::tokens()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QStringList actual = anchorTokens(text).values();
    actual.sort();
    expected.sort();
    QCOMPARE(actual, expected);
}

void AnchorProjectionTest::wordsAreRunsOfCharacters()
{
    // Text below U+0300 is read a code unit at a time, other text by its
    // user-perceived characters; both must cut words as the whole text's
    // characters do. Pieces: ASCII, Latin letters and signs, combining and
    // enclosing marks, CR LF, a joiner, Hangul jamo and a surrogate pair.
    for (char16_t unit = 0x80; unit < 0x300; ++unit) {
        const QString text = QStringLiteral("ab") + QChar(unit) + QStringLiteral("c d");
        QCOMPARE(wordsAsFound(text), wordsByGraphemes(text));
    }
    static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("7"),
        QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("\r"), QStringLiteral("\n"),
        QStringLiteral("\u00E9"), QStringLiteral("\u00AD"), QStringLiteral("\u00B2"), QStringLiteral("\u0141"),
        QStringLiteral("\u02B0"), QStringLiteral("\u0301"), QStringLiteral("\u0345"), QStringLiteral("\u20DD"),
        QStringLiteral("\u200D"), QStringLiteral("\u1100"), QStringLiteral("\u1161"), QStringLiteral("\U0001F600")};
    QRandomGenerator random(11);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = 1 + random.bounded(12);
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        QCOMPARE(wordsAsFound(text), wordsByGraphemes(text));
    }
}

void AnchorProjectionTest::loweringMatchesQt()
{
    // Pieces: ASCII, Latin, final sigma, a capital that lowers to two units
    // (U+0130), a supplementary capital and a lone surrogate.
    static const QString pieces[] = {QStringLiteral("A"), QStringLiteral("z"), QStringLiteral(" "),
        QStringLiteral("\u00C9"), QStringLiteral("\u03A3"), QStringLiteral("\u0130"), QStringLiteral("\U00010400"),
        QString(QChar(0xD801)), QStringLiteral("\u1E9E")};
    QRandomGenerator random(5);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = random.bounded(10);
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        // Cards' texts are lowered as new strings, and Qt lowers a string
        // it holds alone in place, where it keeps lone surrogates.
        const auto fresh = [&] { return QString(text.constData(), text.size()); };
        QCOMPARE(anchors::loweredText(fresh()), fresh().toLower());
    }
}

void AnchorProjectionTest::suggestions_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("more shared words first, ties by address")
        << "River delta" << ""
        << "River notes: Matched: delta, river\n"
           "Delta plain: Matched: delta, river\n"
           "Six words: Matched: delta\n"
           "Flood: Matched: river\n"
           "Rivers: Matched: river";
    QTest::newRow("reason shows four of six shared words")
        << "Notes" << "foxtrot echoes delta charlie bravo alpha"
        << "Six words: Matched: alpha, bravo, charlie, delta\n"
           "River notes: Matched: delta, notes\n"
           "Delta plain: Matched: delta";
    QTest::newRow("non-Latin words") << "ΠΟΤΑΜΟΎ" << "" << "Ωμέγα: Matched: ποταμού";
    QTest::newRow("stop words only give browse candidates")
        << "Where" << "with the cat"
        << "Delta plain: Browse candidate\nRivers: Browse candidate\nFlood: Browse candidate\n"
           "River notes: Browse candidate\nΩμέγα: Browse candidate\nSix words: Browse candidate\n"
           "Short: Browse candidate";
    QTest::newRow("words but no match") << "Zebra" << "crossing" << "";
}

void AnchorProjectionTest::suggestions()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    const QList<ZettelCard> cards = sampleCards();
    QCOMPARE(dump(makeAnchorRecords(cards).candidates(inbox(title, body)), cards), expected);
}

void AnchorProjectionTest::suggestionLimits()
{
    const QList<ZettelCard> cards = manyCards(25);
    const VaultAnchorProjection projection = makeAnchorRecords(cards);
    const QList<AnchorCandidateMatch> matches = projection.candidates(inbox(QStringLiteral("River")));
    QCOMPARE(matches.size(), 10);
    QCOMPARE(matches.first().cardID, cards.first().id);
    QCOMPARE(matches.last().cardID, cards.at(9).id);
    QCOMPARE(projection.candidates(inbox(QString())).size(), 8);
    QCOMPARE(makeAnchorRecords({}).candidates(inbox(QString())), QList<AnchorCandidateMatch>{});
    QCOMPARE(makeAnchorRecords({}).filterMatches(QStringLiteral("the")), QList<AnchorCandidateMatch>{});

    // A filter stops at twenty matches, in record order.
    const QList<AnchorCandidateMatch> filtered = projection.filterMatches(QStringLiteral("shared"));
    QCOMPARE(filtered.size(), 20);
    QCOMPARE(filtered.last().cardID, cards.at(19).id);
    QCOMPARE(projection.filterMatches(QStringLiteral("the")).size(), 20);
}

void AnchorProjectionTest::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blank") << " \n\t" << "";
    QTest::newRow("both words, any order") << "delta RIVER" << "Delta plain: Filter match\nRiver notes: Filter match";
    QTest::newRow("inside words") << "rive" << "Delta plain: Filter match\nRivers: Filter match\nFlood: Filter match\n"
                                              "River notes: Filter match";
    QTest::newRow("address") << "12a3" << "Short: Filter match";
    QTest::newRow("non-Latin inside a word") << "ΔΈΛΤ" << "Ωμέγα: Filter match";
    QTest::newRow("short words keep everything")
        << "the b" << "Delta plain: Filter match\nRivers: Filter match\nFlood: Filter match\n"
                      "River notes: Filter match\nΩμέγα: Filter match\nSix words: Filter match\nShort: Filter match";
    QTest::newRow("no card holds it") << "rivet" << "";
}

void AnchorProjectionTest::filter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QList<ZettelCard> cards = sampleCards();
    QCOMPARE(dump(makeAnchorRecords(cards).filterMatches(text), cards), expected);
}

void AnchorProjectionTest::patchesAnswerLikeAFreshBuild()
{
    QList<ZettelCard> cards = sampleCards();
    const VaultAnchorProjection built = makeAnchorRecords(cards);

    // An edit that keeps the id is an override; a rename folds it in.
    const ZettelCard flood = cards.at(2);
    const ZettelCard floodEdited = edited(flood, QStringLiteral("Zebra flood"), QStringLiteral("zebras cross deltas"));
    const VaultAnchorProjection overridden = built.replacingCard(flood, floodEdited);
    QCOMPARE(overridden.records(), built.records());
    QCOMPARE(overridden.recordOverridesByCardID().keys(), QList<QString>{flood.id});
    cards[2] = floodEdited;

    const ZettelCard rivers = cards.at(1);
    const ZettelCard riversRenamed = renamed(edited(rivers, QStringLiteral("Zebra rivers"), QStringLiteral("stripes")),
        QStringLiteral("4b--zebra.md"));
    const VaultAnchorProjection folded = overridden.replacingCard(rivers, riversRenamed);
    QVERIFY(folded.recordOverridesByCardID().isEmpty());
    QCOMPARE(folded.browseCardIDs().at(1), riversRenamed.id);
    cards[1] = riversRenamed;

    // Then another override on top of the folded records, of a renamed card.
    const ZettelCard riversAgain = edited(riversRenamed, QStringLiteral("Zebra rivers"), QStringLiteral("delta"));
    const VaultAnchorProjection patched = folded.replacingCard(riversRenamed, riversAgain);
    cards[1] = riversAgain;

    const VaultAnchorProjection fresh = makeAnchorRecords(cards);
    QCOMPARE(folded.records().at(2), fresh.records().at(2));
    QCOMPARE(patched.browseCardIDs(), fresh.browseCardIDs());
    for (const QString &query : QStringList{"zebra", "zebr", "delta", "river", "stripes", "flood", "the"}) {
        QCOMPARE(dump(patched.candidates(inbox(query)), cards), dump(fresh.candidates(inbox(query)), cards));
        QCOMPARE(dump(patched.filterMatches(query), cards), dump(fresh.filterMatches(query), cards));
    }
    QCOMPARE(dump(patched.filterMatches(QStringLiteral("zebr")), cards),
        QStringLiteral("Zebra rivers: Filter match\nZebra flood: Filter match"));
}

void AnchorProjectionTest::longCardsEditLetsGoOfItsEarlierValue()
{
    QList<ZettelCard> cards = sampleCards();
    const qsizetype longAt = 2;
    ZettelCard earlier = edited(cards.at(longAt), QStringLiteral("Flood"),
        QStringLiteral("kayak ").repeated(LongCardBody::everyTableReplacedLength / 6 + 1));
    const QString earlierBody = earlier.body;
    cards[longAt] = earlier;
    VaultAnchorProjection projection = makeAnchorRecords(cards);

    const ZettelCard saved = edited(earlier, QStringLiteral("Flood"), QStringLiteral("zebras cross deltas"));
    projection = projection.replacingCard(earlier, saved);
    cards[longAt] = saved;
    QCOMPARE(projection.records().at(longAt).body, saved.body);
    QVERIFY(projection.recordOverridesByCardID().isEmpty());
    // Once the test lets go of it, nothing holds the earlier body: neither
    // the records nor the tables the filter is made from.
    earlier = saved;
    QVERIFY(earlierBody.isDetached());

    // The saved card is searched as a fresh build finds it, the filter's
    // tables made only now; a second save replaces the first.
    const VaultAnchorProjection fresh = makeAnchorRecords(cards);
    for (const QString &query : QStringList{"zebra", "kayak", "delta", "river", "flood"}) {
        QCOMPARE(dump(projection.candidates(inbox(query)), cards), dump(fresh.candidates(inbox(query)), cards));
        QCOMPARE(dump(projection.filterMatches(query), cards), dump(fresh.filterMatches(query), cards));
    }
    const ZettelCard again = edited(saved, QStringLiteral("Flood"), QStringLiteral("kayak"));
    projection = projection.replacingCard(saved, again);
    cards[longAt] = again;
    QCOMPARE(dump(projection.filterMatches(QStringLiteral("kayak")), cards),
        dump(makeAnchorRecords(cards).filterMatches(QStringLiteral("kayak")), cards));
}

// Cards leaving and joining the list move the others' positions away from
// the rows of the tables they were built with; an override and a renamed
// card in between must survive the moves.
void AnchorProjectionTest::movedCardsAnswerLikeAFreshBuild()
{
    QList<ZettelCard> cards = sampleCards();
    VaultAnchorProjection patched = makeAnchorRecords(cards);
    const auto move = [&](qsizetype removed, std::optional<ZettelCard> inserted, qsizetype at) {
        patched = patched.movingCards(removed, inserted ? &*inserted : nullptr, at);
        if (removed >= 0)
            cards.removeAt(removed);
        if (inserted)
            cards.insert(at, *inserted);
    };
    const ZettelCard flood = cards.at(2);
    patched = patched.replacingCard(flood, edited(flood, QStringLiteral("Zebra flood"), QStringLiteral("zebra")));
    cards[2] = edited(flood, QStringLiteral("Zebra flood"), QStringLiteral("zebra"));
    move(0, cards.at(0), 5);
    move(-1, placedCard(QStringLiteral("3"), QStringLiteral("Zebra delta"), QStringLiteral("river crossing")), 0);
    const ZettelCard rivers = cards.at(1);
    const ZettelCard riversRenamed = renamed(rivers, QStringLiteral("4b--moved.md"));
    patched = patched.replacingCard(rivers, riversRenamed);
    cards[1] = riversRenamed;
    move(4, std::nullopt, -1);
    move(-1, placedCard(QStringLiteral("7"), QStringLiteral("Stripes"), QStringLiteral("zebra stripes")),
        cards.size());

    const VaultAnchorProjection fresh = makeAnchorRecords(cards);
    QCOMPARE(patched.browseCardIDs(), fresh.browseCardIDs());
    QCOMPARE(patched.records().size(), fresh.records().size());
    for (qsizetype i = 0; i < cards.size(); ++i)
        QCOMPARE(patched.records().at(i), fresh.records().at(i));
    for (const QString &query : QStringList{"zebra", "zebr", "delta", "river", "stripes", "flood", "the", ""}) {
        QCOMPARE(dump(patched.candidates(inbox(query)), cards), dump(fresh.candidates(inbox(query)), cards));
        QCOMPARE(dump(patched.filterMatches(query), cards), dump(fresh.filterMatches(query), cards));
    }
}

// Enough cards that the tables are built on several threads: every record
// holds the same tokens as a record built on its own, and the tables answer
// as the records do when every card is answered directly (as overrides).
void AnchorProjectionTest::largeBuildAnswersLikeSingleRecords()
{
    const QStringList words{"river", "delta", "café", "Zürich", "naïve", "water", "stone", "Straße", "flood", "ωμέγα",
        "plain", "e\u0301cole", "bridge", "harbour", "1234"};
    QList<ZettelCard> cards;
    for (int i = 0; i < 1500; ++i) {
        QStringList body;
        for (int w = 0; w < 3 + i % 7; ++w)
            body.append(words.at((i * 7 + w * 13 + w * i) % words.size()) + QString::number(w % 3 == 0 ? i % 11 : 0));
        cards.append(placedCard(QString::number(i + 1), words.at(i % words.size()), body.join(u' ')));
    }
    const VaultAnchorProjection built = makeAnchorRecords(cards);
    VaultAnchorProjection direct = built;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const ZettelCard &card = cards.at(i);
        QCOMPARE(built.records().at(i), makeAnchorRecord(card));
        QCOMPARE(built.records().at(i).tokens.toSet(), anchorTokens(card.title + u' ' + card.body));
        direct = direct.replacingCard(card, card);
    }
    const QStringList queries{"river", "café delta0", "zürich", "ωμέγα stone3", "e\u0301cole10", "harb", "123"};
    for (const QString &query : queries) {
        QCOMPARE(built.candidates(inbox(query)), direct.candidates(inbox(query)));
        QCOMPARE(built.filterMatches(query), direct.filterMatches(query));
    }
    QCOMPARE(built.candidates(inbox(QStringLiteral("river"))).size(), 10);
}

void AnchorProjectionTest::vocabularyBeyondSixteenBitsAnswersLikeSingleRecords()
{
    // More distinct words than 16-bit ids can number: the tables keep the
    // ids' high halves too, from the first id that needs one, found while a
    // range of cards is read (one build thread) or when the ranges are
    // numbered together (several). A record with high ids answers as a
    // record built alone, whose few ids need no high halves.
    constexpr int wordsPerCard = 120;
    constexpr int cardCount = 600;
    QList<ZettelCard> cards;
    for (int i = 0; i < cardCount; ++i) {
        QStringList body{QStringLiteral("shared")};
        for (int w = 0; w < wordsPerCard; ++w)
            body.append(QStringLiteral("word%1").arg(i * wordsPerCard + w));
        cards.append(placedCard(QString::number(i + 1), QStringLiteral("Card %1").arg(i + 1), body.join(u' ')));
    }
    const VaultAnchorProjection built = makeAnchorRecords(cards);
    VaultAnchorProjection direct = built;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const ZettelCard &card = cards.at(i);
        QCOMPARE(built.records().at(i), makeAnchorRecord(card));
        // Its own words, "shared" and the title's "card".
        QCOMPARE(built.records().at(i).tokens.size(), wordsPerCard + 2);
        direct = direct.replacingCard(card, card);
    }
    const QString lastCardWord = QStringLiteral("word%1").arg(cardCount * wordsPerCard - 1);
    QVERIFY(built.records().last().tokens.contains(lastCardWord));
    QVERIFY(!built.records().first().tokens.contains(lastCardWord));
    const QStringList queries{lastCardWord, QStringLiteral("word65535 word65536 word3"), QStringLiteral("shared")};
    for (const QString &query : queries) {
        QCOMPARE(built.candidates(inbox(query)), direct.candidates(inbox(query)));
        QCOMPARE(built.filterMatches(query), direct.filterMatches(query));
    }
    QCOMPARE(dump(built.candidates(inbox(lastCardWord)), cards).section(u':', 0, 0), QStringLiteral("Card 600"));

    // One card alone with that many words: it needs high halves while it is
    // read.
    QStringList manyWords;
    for (int w = 0; w < 70000; ++w)
        manyWords.append(QStringLiteral("word%1").arg(w));
    const ZettelCard large = placedCard(QStringLiteral("1"), QStringLiteral("Large"), manyWords.join(u' '));
    const AnchorTokenSet tokens = makeAnchorRecord(large).tokens;
    QCOMPARE(tokens.size(), 70000 + 1);
    QVERIFY(tokens.contains(QStringLiteral("word0")));
    QVERIFY(tokens.contains(QStringLiteral("word69999")));
    QVERIFY(!tokens.contains(QStringLiteral("word70000")));
    QCOMPARE(tokens.toSet(), anchorTokens(large.title + u' ' + large.body));
}

QTEST_GUILESS_MAIN(AnchorProjectionTest)
#include "tst_anchor_projection.moc"
