#include "search/SubstringSearch.h"

#include <QtTest>

using namespace sarvinel;

class SubstringSearchTest : public QObject {
    Q_OBJECT

private slots:
    void agreesWithContains_data();
    void agreesWithContains();
    void everyPositionAndLength();
};

void SubstringSearchTest::agreesWithContains_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");

    QTest::newRow("empty part") << "abc" << "";
    QTest::newRow("empty text") << "" << "a";
    QTest::newRow("longer part") << "ab" << "abc";
    QTest::newRow("whole") << "abc" << "abc";
    QTest::newRow("one unit") << "xyz" << "y";
    QTest::newRow("first and last match, middle differs") << "axxb axyb" << "axzb";
    QTest::newRow("surrogates") << "a\U0001F600b" << "\U0001F600b";
    QTest::newRow("half of a surrogate pair") << "\U0001F600" << QString(QChar(0xDE00));
}

void SubstringSearchTest::agreesWithContains()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QCOMPARE(containsSubstring(text, part), text.contains(part));
}

// The vector loop handles blocks and the tail is scanned unit by unit: a
// match must be found wherever it starts and whatever its length.
void SubstringSearchTest::everyPositionAndLength()
{
    const QString filler(70, u'a');
    for (int partLength = 2; partLength <= 20; ++partLength) {
        QString part(partLength, u'b');
        part[partLength / 2] = u'a';
        for (int position = 0; position + partLength <= filler.size(); ++position) {
            QString text = filler;
            text.replace(position, partLength, part);
            QVERIFY2(containsSubstring(text, part), qPrintable(QStringLiteral("%1 at %2").arg(partLength).arg(position)));
            QString almost = part;
            almost[partLength - 1] = u'c';
            QCOMPARE(containsSubstring(text, almost), text.contains(almost));
        }
    }
}

QTEST_GUILESS_MAIN(SubstringSearchTest)
#include "tst_substring_search.moc"
