/*
 * Checks how a text is made to fit one line, both whole and cut to a width. A table of characters
 * that would break or shift the line feeds one test, row by row, and a second test makes sure that
 * ordinary text passes through unchanged.
 */
#include "ui/OneLineText.h"

#include <QApplication>
#include <QtTest>

using namespace sarvinel;

class OneLineTextTest : public QObject {
    Q_OBJECT

private slots:
    void drawnAsABlank_data();
    void drawnAsABlank();
    void otherTextsAreLeftAsTheyAre();
};

void OneLineTextTest::drawnAsABlank_data()
{
    QTest::addColumn<QString>("gap");
    QTest::newRow("tab") << QStringLiteral("\t");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return") << QStringLiteral("\r");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("form feed") << QStringLiteral("\u000C");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
}

// Each of these is one blank in the line, and a long text holding one is
// cut where it would be with a blank there: measured as it is drawn.
void OneLineTextTest::drawnAsABlank()
{
    QFETCH(QString, gap);
    const QString words = QStringLiteral("word ").repeated(40);
    QCOMPARE(oneLineText(QStringLiteral("Chapter:") + gap + QStringLiteral("one")), QStringLiteral("Chapter: one"));
    const QFontMetrics metrics(QApplication::font());
    // A third of the width of the words alone, so the text cannot fit and has to be cut.
    const int width = metrics.horizontalAdvance(words) / 3;
    const QString elided = elidedOneLine(metrics, QStringLiteral("Chapter:") + gap + words, width);
    QCOMPARE(elided, elidedOneLine(metrics, QStringLiteral("Chapter: ") + words, width));
    // Without this check the comparison above would also pass if neither text had been cut.
    QVERIFY(elided.endsWith(QChar(0x2026)));
}

void OneLineTextTest::otherTextsAreLeftAsTheyAre()
{
    // The emoji takes two UTF-16 units, which must stay together, and the double blank must not
    // shrink to one.
    const QString text = QStringLiteral("Plain title \U0001F600 with  two blanks");
    QCOMPARE(oneLineText(text), text);
    const QFontMetrics metrics(QApplication::font());
    // Far wider than the text, so nothing is cut and any difference would come from the replacing
    // of characters.
    QCOMPARE(elidedOneLine(metrics, text, 100000), text);
}

QTEST_MAIN(OneLineTextTest)
#include "tst_one_line_text.moc"
