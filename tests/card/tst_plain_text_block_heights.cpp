#include "card/PlainTextHeight.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

using namespace sarvinel;

namespace {

// The top of every block and the text's height as the heights kept up to
// date block by block give them.
QList<qreal> topsOf(PlainTextBlockHeights &heights, const QTextDocument &document)
{
    QList<qreal> tops;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
        tops.append(heights.blockTop(block));
    tops.append(heights.textHeight());
    return tops;
}

// A wrapping editor with `text`, shown at a fixed size.
struct Editor {
    QPlainTextEdit view;

    explicit Editor(const QString &text)
    {
        view.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        view.resize(300, 400);
        view.show();
        view.setPlainText(text);
    }
    QTextDocument &document() { return *view.document(); }
};

QString lines(int count, int from = 0)
{
    QString text;
    for (int line = from; line < from + count; ++line)
        text += QStringLiteral("Line %1 of a text going in, long enough now and then to wrap: %2\n")
                    .arg(line)
                    .arg(QString(line % 7, u'w'));
    return text;
}

} // namespace

class PlainTextBlockHeightsTest : public QObject {
    Q_OBJECT

private slots:
    void stepsAtTheEndKeepTheSumsOfTheWhole_data();
    void stepsAtTheEndKeepTheSumsOfTheWhole();
};

void PlainTextBlockHeightsTest::stepsAtTheEndKeepTheSumsOfTheWhole_data()
{
    using Step = std::function<void(QTextCursor &)>;
    QTest::addColumn<int>("startLines");
    QTest::addColumn<Step>("step");

    const Step appendLines = [](QTextCursor &cursor) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(lines(37, cursor.blockNumber()));
    };
    const Step appendMidLine = [](QTextCursor &cursor) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("end of a line\nand a line cut off "));
    };
    const Step removeFromTheEnd = [](QTextCursor &cursor) {
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Up, QTextCursor::KeepAnchor, 3);
        cursor.removeSelectedText();
        cursor.insertText(QStringLiteral("\nput back\n"));
    };
    const Step insertInTheMiddle = [](QTextCursor &cursor) {
        cursor.setPosition(cursor.document()->characterCount() / 2);
        cursor.insertText(QStringLiteral("one\ntwo\n"));
    };
    // Short texts are measured exactly, long ones estimated block by block.
    QTest::newRow("lines appended, measured") << 3 << appendLines;
    QTest::newRow("lines appended, estimated") << 800 << appendLines;
    QTest::newRow("a line finished and one begun, estimated") << 800 << appendMidLine;
    QTest::newRow("the last lines replaced, measured") << 40 << removeFromTheEnd;
    QTest::newRow("lines put in the middle, estimated") << 800 << insertInTheMiddle;
}

// The sums kept through each step give the tops that heights measured
// afresh over the same text give (the plain computation).
void PlainTextBlockHeightsTest::stepsAtTheEndKeepTheSumsOfTheWhole()
{
    using Step = std::function<void(QTextCursor &)>;
    QFETCH(int, startLines);
    QFETCH(Step, step);
    Editor editor(lines(startLines));
    PlainTextBlockHeights kept(editor.view);
    QTextCursor cursor(&editor.document());
    for (int round = 0; round < 6; ++round) {
        // Asked between steps, as the view asks when it places its window.
        kept.blockTop(editor.document().lastBlock());
        step(cursor);
        PlainTextBlockHeights afresh(editor.view);
        const QList<qreal> keptTops = topsOf(kept, editor.document());
        const QList<qreal> afreshTops = topsOf(afresh, editor.document());
        QCOMPARE(keptTops.size(), afreshTops.size());
        // Added in another order: equal but for rounding.
        for (qsizetype block = 0; block < keptTops.size(); ++block)
            QVERIFY2(qAbs(keptTops.at(block) - afreshTops.at(block)) < 1e-6,
                qPrintable(QStringLiteral("round %1, block %2: %3 against %4")
                               .arg(round)
                               .arg(block)
                               .arg(keptTops.at(block))
                               .arg(afreshTops.at(block))));
    }
}

QTEST_MAIN(PlainTextBlockHeightsTest)
#include "tst_plain_text_block_heights.moc"
