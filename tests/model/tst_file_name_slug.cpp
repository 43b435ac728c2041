/*
 * Pins down the texts used in file names and time stamps: slugs made from titles, times written in
 * UTC, and titles with their first letter capitalized. The slug and capitalizing rows are exact
 * pairs of input and output, many with accented, decomposed or non-Latin text, because lengths and
 * letter case there cannot be handled one code unit at a time.
 */
#include "model/FileNameSlug.h"

#include <QTimeZone>
#include <QtTest>

using namespace sarvinel;

class FileNameSlugTest : public QObject {
    Q_OBJECT

private slots:
    void slugs_data();
    void slugs();
    void slugCutsAtSixtyCharacters();
    void timestampsAreUTC();
    void capitalizing_data();
    void capitalizing();
};

void FileNameSlugTest::slugs_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("slug");

    QTest::newRow("words") << "Hello, World!" << "hello-world";
    QTest::newRow("empty") << "" << "untitled";
    QTest::newRow("punctuation and blanks only") << " ?! -- ... " << "untitled";
    QTest::newRow("emoji only") << "\U0001F600\U0001F44D\U0001F3FD" << "untitled";
    QTest::newRow("accented capitals") << "\u00C9T\u00C9 \u00C0 Z\u00DCRICH" << "\u00E9t\u00E9-\u00E0-z\u00FCrich";
    QTest::newRow("apostrophe splits words") << "Rita's box" << "rita-s-box";
    QTest::newRow("year kept") << "1984 revisited" << "1984-revisited";
    // The accent is a character of its own here. It counts as part of the word and is neither
    // dropped nor composed into é.
    QTest::newRow("combining mark kept") << "Cafe\u0301 noir" << "cafe\u0301-noir";
    QTest::newRow("other scripts") << "\u0416\u0443\u043A \u6F22\u5B57" << "\u0436\u0443\u043A-\u6F22\u5B57";
    // Underscores separate words as well, and a run of separators gives one hyphen.
    QTest::newRow("leading and trailing hyphens vanish") << "--a__b--" << "a-b";
}

void FileNameSlugTest::slugs()
{
    QFETCH(QString, title);
    QFETCH(QString, slug);
    QCOMPARE(fileNameSlug(title), slug);
}

void FileNameSlugTest::slugCutsAtSixtyCharacters()
{
    // 59 letters, a blank, then more: the cut lands on the hyphen, which goes.
    const QString title = QString(59, u'a') + QStringLiteral(" bcdef");
    // The blank becomes the hyphen at position 60, so cutting at 60 leaves 59 letters and a
    // hyphen, and the hyphen is then removed.
    QCOMPARE(fileNameSlug(title), QString(59, u'a'));
    QCOMPARE(fileNameSlug(QString(70, u'b')), QString(60, u'b'));
    // Characters, not code units: 60 accented letters written decomposed.
    QString decomposed;
    for (int i = 0; i < 61; ++i)
        decomposed += QStringLiteral("e\u0301");
    // Each of the 61 letters takes two code units. Keeping 60 whole letters gives 120 units; a cut
    // at 60 units would keep only 30 letters.
    QCOMPARE(fileNameSlug(decomposed).size(), 120);
}

void FileNameSlugTest::timestampsAreUTC()
{
    // The 900 milliseconds are dropped and not rounded, otherwise the seconds would read 08. Being
    // so close to midnight, the moment also changes its date in other zones.
    const QDateTime beforeMidnight(QDate(2025, 3, 4), QTime(23, 59, 7, 900), QTimeZone::utc());
    QCOMPARE(compactTimestamp(beforeMidnight), QStringLiteral("20250304235907"));
    QCOMPARE(internetDateTime(beforeMidnight), QStringLiteral("2025-03-04T23:59:07Z"));
    // The same moment seen from a zone far ahead of UTC.
    const QDateTime kiritimati = beforeMidnight.toTimeZone(QTimeZone("Pacific/Kiritimati"));
    // Makes sure the zone conversion really moved the date to the 5th; the time is 13:59 there, 14
    // hours ahead.
    QCOMPARE(kiritimati.date().day(), 5);
    QCOMPARE(compactTimestamp(kiritimati), QStringLiteral("20250304235907"));
    QCOMPARE(internetDateTime(kiritimati), QStringLiteral("2025-03-04T23:59:07Z"));
    // Holds for whatever time zone the machine running the test is set to.
    QCOMPARE(compactTimestamp(beforeMidnight.toLocalTime()), QStringLiteral("20250304235907"));
}

void FileNameSlugTest::capitalizing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The blanks around the text go, the digit is passed over, and the first letter after it is
    // raised.
    QTest::newRow("digit first") << "  3 little pigs \n" << "3 Little pigs";
    QTest::newRow("already capital") << "Title" << "Title";
    QTest::newRow("quote before letter") << "\"quoted\" word" << "\"Quoted\" word";
    // The upper case of ß is the two letters SS, so the result is one character longer than the
    // input.
    QTest::newRow("expanding upper case") << "\u00DFtrasse" << "SStrasse";
    QTest::newRow("no letter") << " 42 !? " << "42 !?";
    QTest::newRow("empty") << "" << "";
}

void FileNameSlugTest::capitalizing()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(capitalizingFirstLetter(text), expected);
}

QTEST_GUILESS_MAIN(FileNameSlugTest)
#include "tst_file_name_slug.moc"
