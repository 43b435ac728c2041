#include "search/FoldedText.h"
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
    // Texts below U+0100 are kept one byte a character: a part beyond that
    // range is in no such text, and Latin-1 letters match as they are.
    QTest::newRow("latin-1 letters") << "caf\u00e9 cr\u00e8me" << "\u00e9 cr";
    QTest::newRow("wide part, narrow text") << "strasse" << "stra\u00dfe\u0101";
    QTest::newRow("narrow part, wide text") << "\u0101bc \u0111ef" << "bc ";
    QTest::newRow("byte that a wide unit would share") << "a\u00e9" << QString(QChar(0x01e9));
    // Other texts are kept as UTF-8 where that takes less room than UTF-16;
    // a text with a lone surrogate has no UTF-8 and stays UTF-16.
    QTest::newRow("utf-8 text, part across a wide letter") << "dvo\u0159\u00e1k" << "o\u0159\u00e1";
    QTest::newRow("utf-8 text, part of the wide letter's bytes") << "\u0159" << QString(QChar(0x0119));
    QTest::newRow("cjk text stays utf-16") << "\u6f22\u5b57\u304b\u306a" << "\u5b57\u304b";
    QTest::newRow("lone surrogate in the text") << QStringLiteral("a") + QChar(0xd800) + u'b' << QString(QChar(0xd800)) + u'b';
}

void SubstringSearchTest::agreesWithContains()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QCOMPARE(containsSubstring(text, part), text.contains(part));
    const FoldedText folded(text);
    QCOMPARE(folded.contains(part), text.contains(part));
    QCOMPARE(folded.toString(), text);
    QCOMPARE(folded.size(), text.size());
    QVERIFY(folded.pairs() == CodeUnitPairs::of(text));
}

// The vector loop handles blocks and the tail is scanned unit by unit: a
// match must be found wherever it starts and whatever its length.
void SubstringSearchTest::everyPositionAndLength()
{
    const QString filler(70, u'a');
    for (int partLength = 1; partLength <= 20; ++partLength) {
        QString part(partLength, u'b');
        part[partLength / 2] = u'a';
        for (int position = 0; position + partLength <= filler.size(); ++position) {
            QString text = filler;
            text.replace(position, partLength, part);
            const QString where = QStringLiteral("%1 at %2").arg(partLength).arg(position);
            QVERIFY2(containsSubstring(text, part), qPrintable(where));
            QVERIFY2(FoldedText(text).contains(part), qPrintable(where));
            QString almost = part;
            almost[partLength - 1] = u'c';
            QCOMPARE(containsSubstring(text, almost), text.contains(almost));
            QCOMPARE(FoldedText(text).contains(almost), text.contains(almost));
        }
    }
}

QTEST_GUILESS_MAIN(SubstringSearchTest)
#include "tst_substring_search.moc"
