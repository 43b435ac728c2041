/*
 * Checks that a card body is held against the parse limit by its size in UTF-8 bytes, not by its
 * number of UTF-16 units. The data function pairs a limit and a body with the expected verdict.
 * The test sets that limit for its own scope, asks isBeyondCardBodyParseLimit, then measures the
 * same body with Qt's own encoder, so a mistaken row fails too.
 */
#include "model/CardBodyParseLimit.h"

#include <QtTest>

using namespace sarvinel;

class CardBodyParseLimitTest : public QObject {
    Q_OBJECT

private slots:
    void bodyIsMeasuredInUTF8Bytes_data();
    void bodyIsMeasuredInUTF8Bytes();
};

void CardBodyParseLimitTest::bodyIsMeasuredInUTF8Bytes_data()
{
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("beyond");
    // Bodies of several thousand units are counted in runs: the limit
    // falls inside a run and across its ends.
    const QString twoBytes = QStringLiteral("é");
    const QString threeBytes = QStringLiteral("€");
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // four bytes, two units
    // A body exactly as large as the limit is not beyond it; the paired row lowers the limit by
    // one byte to flip the verdict.
    QTest::newRow("ascii at the limit") << qsizetype(30000) << QStringLiteral("a").repeated(30000) << false;
    QTest::newRow("ascii one byte over") << qsizetype(29999) << QStringLiteral("a").repeated(30000) << true;
    QTest::newRow("two-byte letters at the limit") << qsizetype(20000) << twoBytes.repeated(10000) << false;
    QTest::newRow("two-byte letters one byte over") << qsizetype(19999) << twoBytes.repeated(10000) << true;
    QTest::newRow("three-byte signs at the limit") << qsizetype(30000) << threeBytes.repeated(10000) << false;
    QTest::newRow("three-byte signs one byte over") << qsizetype(29999) << threeBytes.repeated(10000) << true;
    // 10000 pairs are 20000 units but 40000 bytes. Counting each half as a three-byte character
    // would give 60000 and fail this row.
    QTest::newRow("surrogate pairs at the limit") << qsizetype(40000) << pair.repeated(10000) << false;
    QTest::newRow("surrogate pairs one byte over") << qsizetype(39999) << pair.repeated(10000) << true;
    // 11999 + 3 = 12002 bytes in only 12000 units, so the limit is passed only at the last
    // character.
    QTest::newRow("the last unit tips it") << qsizetype(12001)
                                           << QStringLiteral("a").repeated(11999) + threeBytes << true;
    QTest::newRow("more units than bytes allowed") << qsizetype(100) << QStringLiteral("a").repeated(101) << true;
    // One unit needs at most three bytes, so 100 units can just reach 300 and never pass it.
    QTest::newRow("a third of the limit in units") << qsizetype(300) << threeBytes.repeated(100) << false;
}

void CardBodyParseLimitTest::bodyIsMeasuredInUTF8Bytes()
{
    QFETCH(qsizetype, limit);
    QFETCH(QString, body);
    QFETCH(bool, beyond);
    // The guard must be a named local: an unnamed temporary would be destroyed at the end of this
    // statement, before the check runs.
    const ScopedCardBodyParseLimit scoped(limit);
    QCOMPARE(isBeyondCardBodyParseLimit(body), beyond);
    QCOMPARE(qsizetype(body.toUtf8().size()) > limit, beyond);
}

QTEST_APPLESS_MAIN(CardBodyParseLimitTest)
#include "tst_card_body_parse_limit.moc"
