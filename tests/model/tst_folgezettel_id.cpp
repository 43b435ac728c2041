/*
 * Tests how a Folgezettel address such as 4a1 is parsed into number and letter segments, ordered,
 * and shown to the user. Parsing gives a raw value, a conformance (valid, legacy or invalid, with
 * a reason) and the segments, which sorting and display then build on. Much of the data sits at
 * the limits: the largest 64-bit number, letter runs whose value no longer fits, and digits or
 * letters beyond ASCII. The default locale is shared state that affects the display text, so it is
 * set before each test and reset after it.
 */
#include "model/FolgezettelID.h"

#include <QLocale>
#include <QtTest>

#include <algorithm>

using namespace sarvinel;

namespace {

// Joins the segments with a bar, so 4a1 reads 4|a|1 and letter runs stay apart from numbers. An
// address without segments gives an empty text, which is what the rows for invalid input expect.
QString dumpSegments(const FolgezettelID &id)
{
    QStringList parts;
    for (const FolgezettelID::Segment &segment : id.segments)
        parts.append(segment.isNumber() ? QString::number(segment.number()) : segment.letters());
    return parts.join(u'|');
}

// Puts kind and reason into one text, so a table column can hold both and a failure prints both.
QString conformanceText(const FolgezettelID::Conformance &conformance)
{
    switch (conformance.kind) {
    case FolgezettelID::Conformance::Kind::valid:
        return QStringLiteral("valid");
    case FolgezettelID::Conformance::Kind::legacy:
        return QStringLiteral("legacy: ") + conformance.reason;
    case FolgezettelID::Conformance::Kind::invalid:
        return QStringLiteral("invalid: ") + conformance.reason;
    }
    // Reached only by a kind that has no case above; the empty text matches none of the expected
    // ones.
    return QString();
}

} // namespace

class FolgezettelIDTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, because segmentDisplayText() groups digits by the
    // default locale. The matching cleanup also undoes the German locale that displayText() leaves
    // set.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void parsing_data();
    void parsing();
    void canonicalOrder();
    void orderIsStrictAndTotalForLongAndExoticRuns();
    void letterValues();
    void letterSegmentsKeepTheirRuns_data();
    void letterSegmentsKeepTheirRuns();
    void displayText();
    void numericRootText_data();
    void numericRootText();
};

void FolgezettelIDTest::parsing_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("conformance");
    QTest::addColumn<QString>("rawValue");
    QTest::addColumn<QString>("segments");

    QTest::newRow("plain") << "4a1" << "valid" << "4a1" << "4|a|1";
    // A valid address loses the blanks around it in the raw value; the rows for invalid input show
    // the raw value kept as typed.
    QTest::newRow("trimmed raw value") << "  4a1\n" << "valid" << "4a1" << "4|a|1";
    QTest::newRow("capitals keep raw case, letters lower") << "4A1" << "valid" << "4A1" << "4|a|1";
    QTest::newRow("several letters") << "4aa1" << "valid" << "4aa1" << "4|aa|1";
    QTest::newRow("letters beyond z") << "4\u00E9a" << "valid" << "4\u00E9a" << "4|\u00E9a";
    // 2^63 - 1, the highest value a 64-bit signed number can hold.
    QTest::newRow("largest number") << "9223372036854775807" << "valid" << "9223372036854775807"
                                    << "9223372036854775807";
    QTest::newRow("empty") << "" << "invalid: Empty ID" << "" << "";
    QTest::newRow("spaces keep untrimmed raw") << "   " << "invalid: Empty ID" << "   " << "";
    QTest::newRow("starts with a letter") << "a1" << "invalid: Malformed segment" << "a1" << "";
    QTest::newRow("full stop") << "4.1" << "invalid: Contains unsupported character" << "4.1" << "";
    QTest::newRow("inner space") << " 4 a" << "invalid: Contains unsupported character" << " 4 a" << "";
    QTest::newRow("hyphen") << "4-a" << "invalid: Contains unsupported character" << "4-a" << "";
    // The reason tells where the bad run stands: "Malformed segment" when more text follows it,
    // "Malformed final segment" when it ends the address. The next row has the same fault in last
    // place.
    QTest::newRow("leading zero in first run") << "04a" << "invalid: Malformed segment" << "04a" << "";
    QTest::newRow("leading zero in last run") << "4a01" << "invalid: Malformed final segment" << "4a01" << "";
    // Two zeros count as a number with a leading zero and are invalid, while a single 0 is
    // accepted as legacy.
    QTest::newRow("double zero") << "4a00" << "invalid: Malformed final segment" << "4a00" << "";
    QTest::newRow("twenty digits") << "12345678901234567890" << "invalid: Malformed final segment"
                                   << "12345678901234567890" << "";
    // 2^63, one more than the largest number accepted above.
    QTest::newRow("one beyond 64 bits inside") << "9223372036854775808a" << "invalid: Malformed segment"
                                               << "9223372036854775808a" << "";
    // Numeric characters other than ASCII digits are not reported as unsupported, as a full stop
    // is. They make the run they stand in malformed, even next to a plain digit as in 4½.
    QTest::newRow("full-width digits") << "\uFF14a" << "invalid: Malformed segment" << "\uFF14a" << "";
    QTest::newRow("Arabic-Indic digit last") << "4a\u0663" << "invalid: Malformed final segment"
                                             << "4a\u0663" << "";
    QTest::newRow("Han numeral is numeric") << "4\u4E00" << "invalid: Malformed final segment" << "4\u4E00" << "";
    QTest::newRow("vulgar fraction") << "4\u00BD" << "invalid: Malformed final segment" << "4\u00BD" << "";
    QTest::newRow("lone zero") << "0" << "legacy: Zero numeric segment" << "0" << "0";
    // A legacy address keeps its segments, so it can still be sorted and shown.
    QTest::newRow("inner zero") << "4a0b" << "legacy: Zero numeric segment" << "4a0b" << "4|a|0|b";
    // The zeros alone would make this legacy; the full stop makes it invalid, and no segments are
    // kept.
    QTest::newRow("invalid wins over zero") << "0a0.1" << "invalid: Contains unsupported character" << "0a0.1" << "";
}

void FolgezettelIDTest::parsing()
{
    QFETCH(QString, input);
    QFETCH(QString, conformance);
    QFETCH(QString, rawValue);
    QFETCH(QString, segments);

    const FolgezettelID id = FolgezettelID::parse(input);
    QCOMPARE(conformanceText(id.conformance), conformance);
    QCOMPARE(id.rawValue, rawValue);
    QCOMPARE(dumpSegments(id), segments);
}

void FolgezettelIDTest::canonicalOrder()
{
    // The box order: numbers by value, shortlex letters, a prefix first,
    // every invalid address last (among themselves by their raw texts).
    const QStringList expected = {"1", "1a", "1a1", "1a2", "1a10", "1b", "1z", "1aa", "2", "4", "4a1",
                                  "4A1", "10", "10.1", "a1", "x 2", "x 10"};
    QList<FolgezettelID> ids;
    // Filled from the last address to the first, so the list starts in the wrong order and sorting
    // has to do the work.
    for (auto it = expected.crbegin(); it != expected.crend(); ++it)
        ids.append(FolgezettelID::parse(*it));
    std::sort(ids.begin(), ids.end());
    QStringList sorted;
    for (const FolgezettelID &id : ids)
        sorted.append(id.rawValue);
    // "x 2" before "x 10" shows that digits inside invalid raw texts are not compared character by
    // character, which would put "x 10" first.
    QCOMPARE(sorted, expected);

    // Legacy and valid are not told apart by the order.
    QVERIFY(FolgezettelID::parse(u"0") < FolgezettelID::parse(u"1"));
    // A zero segment compares by its value like any other number, so 4a0 comes directly below 4a1.
    QVERIFY(FolgezettelID::parse(u"4a0") < FolgezettelID::parse(u"4a1"));
    // The same address written twice is not less than itself.
    QVERIFY(!(FolgezettelID::parse(u"4a1") < FolgezettelID::parse(u" 4a1 ")));
    QVERIFY(!(FolgezettelID::parse(u"a") < FolgezettelID::parse(u"a")));

    // Segments on their own.
    using Segment = FolgezettelID::Segment;
    // A number precedes letters whatever its size.
    QVERIFY(Segment::makeNumber(99) < Segment::makeLetters(QStringLiteral("a")));
    QVERIFY(Segment::makeNumber(2) < Segment::makeNumber(10));
    // Alphabetically "aa" would come first. As values, z is 26 and aa is 27, which gives shorter
    // runs the lead.
    QVERIFY(Segment::makeLetters(QStringLiteral("z")) < Segment::makeLetters(QStringLiteral("aa")));
    QVERIFY(!(Segment::makeLetters(QStringLiteral("b")) < Segment::makeLetters(QStringLiteral("b"))));
}

void FolgezettelIDTest::orderIsStrictAndTotalForLongAndExoticRuns()
{
    // Runs of 15 letters saturate the letter value and "é" collides with
    // "eg"; different runs must still be ordered one way only, or sorting
    // misbehaves.
    const QStringList runs = {"1" + QString(15, u'z'), "1" + QString(16, u'a'), "1" + QString(20, u'z'),
                              "1" + QString(14, u'z'), "1\u00E9", "1eg", "1eh", "1z"};
    // Tries each pair in both directions. The comparison of a run with itself must be false, and
    // for two different runs exactly one of l < r and r < l must hold; std::sort has undefined
    // behaviour when the order contradicts itself.
    for (const QString &left : runs) {
        const FolgezettelID l = FolgezettelID::parse(left);
        // An address that failed to parse would be ordered by its raw text and the letter
        // comparison would not be tested at all.
        QVERIFY2(l.conformance.isValid(), qPrintable(left));
        for (const QString &right : runs) {
            const FolgezettelID r = FolgezettelID::parse(right);
            if (left == right)
                QVERIFY(!(l < r));
            else
                QVERIFY2((l < r) != (r < l), qPrintable(left + " vs " + right));
        }
    }
    // Equal values: the shorter run first; unsaturated values keep shortlex.
    QVERIFY(FolgezettelID::parse(u"1\u00E9") < FolgezettelID::parse(u"1eg"));
    // Builds the address 1 followed by the same letter count times, so run(3, u'z') is 1zzz.
    const auto run = [](int count, char16_t letter) {
        return FolgezettelID::parse(QString(1, u'1') + QString(count, letter));
    };
    // Both values are already at the limit and so are equal; the length decides, 14 before 15.
    QVERIFY(run(14, u'z') < run(15, u'a'));
    QVERIFY(run(15, u'z') < run(16, u'a'));
}

// The value reads a run as a number in base 26 with the digits 1 to 26: ba is 2 * 26 + 1 = 53 and
// zz is 26 * 26 + 26 = 702.
void FolgezettelIDTest::letterValues()
{
    QCOMPARE(folgezettelLetterValue(u"a"), 1);
    QCOMPARE(folgezettelLetterValue(u"z"), 26);
    QCOMPARE(folgezettelLetterValue(u"aa"), 27);
    QCOMPARE(folgezettelLetterValue(u"az"), 52);
    QCOMPARE(folgezettelLetterValue(u"ba"), 53);
    QCOMPARE(folgezettelLetterValue(u"zz"), 702);
    // é is code point 233, and 233 - 96 = 137. The run eg has the same value, 5 * 26 + 7, so the
    // value alone cannot tell the two apart.
    QCOMPARE(folgezettelLetterValue(u"\u00E9"), 137);
    QCOMPARE(folgezettelLetterValue(u"A"), 0); // below a
    // Fifteen letters no longer fit into 64 bits even when all are a; the value stops at the
    // maximum and does not wrap round.
    QCOMPARE(folgezettelLetterValue(QString(15, u'a')), std::numeric_limits<qint64>::max());
    // The emoji takes two code units but counts as one letter with one value.
    QCOMPARE(folgezettelLetterValue(u"\U0001F600"), qint64(0x1F600 - 96));
}

void FolgezettelIDTest::letterSegmentsKeepTheirRuns_data()
{
    QTest::addColumn<QString>("run");
    // Held as their letter value, or as text.
    QTest::addColumn<bool>("plain");

    QTest::newRow("one letter") << "a" << true;
    QTest::newRow("last letter") << "z" << true;
    QTest::newRow("two letters") << "aa" << true;
    QTest::newRow("carry at z") << "az" << true;
    QTest::newRow("mixed") << "abcxyz" << true;
    QTest::newRow("longest value below saturation") << QString(13, u'z') << true;
    // Fourteen times a is about 2.6 * 10^18 and fits below 9.2 * 10^18; fourteen times z is 26
    // times as much and does not. The run's length alone therefore does not decide how it is held.
    QTest::newRow("fourteen letters, unsaturated") << QString(14, u'a') << true;
    QTest::newRow("fourteen letters, saturated") << QString(14, u'z') << false;
    QTest::newRow("beyond z") << QStringLiteral("é") << false;
    QTest::newRow("ascii and beyond") << QStringLiteral("aéb") << false;
    // A capital has the value 0, from which it could not be restored, so it is held as text.
    // makeLetters() does not change the case; the lower-casing seen in parsed addresses happens
    // before it.
    QTest::newRow("upper case as given") << "A" << false;
    QTest::newRow("outside the basic plane") << QStringLiteral("𝒶") << false;
}

void FolgezettelIDTest::letterSegmentsKeepTheirRuns()
{
    QFETCH(QString, run);
    QFETCH(bool, plain);
    using Segment = FolgezettelID::Segment;
    const Segment segment = Segment::makeLetters(run);
    QVERIFY(segment.isLetters());
    // Whichever way the run is held, it must come back exactly as given.
    QCOMPARE(segment.letters(), run);
    QCOMPARE(segment.number(), 0);
    QCOMPARE(segment.isPlainLetters(), plain);
    // 0 can stand for "not held as a value", since the lowest plain run, a, has the value 1.
    QCOMPARE(segment.plainLetterValue(), plain ? folgezettelLetterValue(run) : 0);
    // Made again, the same run is equal and hashes alike; another run is not.
    const Segment again = Segment::makeLetters(QString(run));
    QCOMPARE(again, segment);
    QCOMPARE(qHash(again), qHash(segment));
    QVERIFY(!(segment < again) && !(again < segment));
    // One more letter makes the run greater. For fourteen times z both values are at the limit, so
    // here too the length has to decide.
    const Segment longer = Segment::makeLetters(run + u'a');
    QVERIFY(!(longer == segment));
    QVERIFY(segment < longer);
    // number() gives 0 for letters, but that must not make the segment equal to the number 0.
    QVERIFY(!(segment == Segment::makeNumber(0)));
    // Parsing lowers the case, so the capital row would not come back unchanged and is left out.
    // The digits on both sides make the run an inner segment.
    if (run == run.toLower())
        QCOMPARE(dumpSegments(FolgezettelID::parse(u'1' + run + u'2')), QStringLiteral("1|%1|2").arg(run));
}

void FolgezettelIDTest::displayText()
{
    QCOMPARE(FolgezettelID::parse(u"4a12").segmentDisplayText(), QStringLiteral("4 / a / 12"));
    // The text is built from the segments, so the capital typed in the address is shown in lower
    // case.
    QCOMPARE(FolgezettelID::parse(u"12A3").segmentDisplayText(), QStringLiteral("12 / a / 3"));
    QCOMPARE(FolgezettelID::parse(u"1234b").segmentDisplayText(), QStringLiteral("1,234 / b"));
    // An invalid address has no segments to show, hence the empty text.
    QCOMPARE(FolgezettelID::parse(u"4/a").segmentDisplayText(), QString());
    // Under the German locale the thousands separator is a full stop, which shows that the locale
    // is looked up at the time of the call.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(FolgezettelID::parse(u"1234").segmentDisplayText(), QStringLiteral("1.234"));
}

void FolgezettelIDTest::numericRootText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("ascii digits") << QStringLiteral("120") << true;
    // Looser than parsing: characters that make an address malformed, such as these digits or a
    // Han numeral, still count as numeric here.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << true;
    QTest::newRow("vulgar fraction and roman numeral") << QStringLiteral("\u00bd\u216b") << true;
    QTest::newRow("han numeral") << QStringLiteral("\u4e00") << true;
    QTest::newRow("digit outside the basic plane") << QStringLiteral("\U0001D7D9") << true;
    // The mark belongs to the digit before it and does not count as a character that is not
    // numeric.
    QTest::newRow("digit with a combining mark") << QStringLiteral("1\u0301") << true;
    QTest::newRow("letter") << QStringLiteral("12a") << false;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << false;
    QTest::newRow("path") << QStringLiteral("../1") << false;
    // An empty text has no character that could fail, so it has to be refused explicitly.
    QTest::newRow("empty") << QString() << false;
}

void FolgezettelIDTest::numericRootText()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(isNumericRootText(text), numeric);
}

QTEST_GUILESS_MAIN(FolgezettelIDTest)
#include "tst_folgezettel_id.moc"
