/*
 * Checks whether a span of text, given by start and end, overlaps a set of ranges given by
 * location and length. Each row is tested against the same ranges, handed over unsorted, with one
 * nested in another and one empty. Ends are exclusive on both sides, so spans that only touch do
 * not overlap.
 */
#include "model/ExcludedTextRanges.h"

#include <QtTest>

using namespace sarvinel;

class ExcludedTextRangesTest : public QObject {
    Q_OBJECT

private slots:
    void overlaps_data();
    void overlaps();
};

void ExcludedTextRangesTest::overlaps_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<bool>("expected");

    // Ranges, unsorted: 20+30 (20..50), 5+3 (5..8), 30+2 (30..32), 60+0.
    QTest::newRow("inside the first range by location") << qint64(6) << qint64(7) << true;
    // 5+3 covers the positions 5, 6 and 7, so a match starting at 8 is already outside.
    QTest::newRow("touching its end") << qint64(8) << qint64(12) << false;
    QTest::newRow("touching a start") << qint64(15) << qint64(20) << false;
    // The range that starts last before the match ends early; an earlier,
    // longer one still covers the match.
    QTest::newRow("covered by a longer earlier range") << qint64(40) << qint64(45) << true;
    QTest::newRow("after every range") << qint64(50) << qint64(59) << false;
    // The match runs around position 60, where the range of length 0 lies, and still does not
    // count as overlapping.
    QTest::newRow("empty ranges never overlap") << qint64(59) << qint64(61) << false;
    QTest::newRow("an empty match never overlaps") << qint64(6) << qint64(6) << false;
    QTest::newRow("before every range") << qint64(0) << qint64(5) << false;
}

void ExcludedTextRangesTest::overlaps()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(bool, expected);
    // The nested pair 20+30 and 30+2 matters: for 40..45 looking only at the nearest start, 30,
    // would miss the overlap.
    const ExcludedTextRanges ranges({TextRange{20, 30}, TextRange{5, 3}, TextRange{30, 2}, TextRange{60, 0}});
    QCOMPARE(ranges.overlaps(start, end), expected);
}

QTEST_GUILESS_MAIN(ExcludedTextRangesTest)
#include "tst_excluded_text_ranges.moc"
