/*
 * Lays the same text out in two plain-text editors of equal width, one with Qt's own layout and
 * one with the card editor's, and checks that both come to the same lines. A document is written
 * out as a list of strings for its blocks and lines, so a failed comparison points at the first
 * entry that differs. One test compares freshly set text at several widths; the other makes the
 * same edit in two documents already laid out and compares again. Writing the lines out is also
 * what gets the blocks laid out, so it comes before any line count or height is read.
 */
#include "card/CardMarkdownTextEdit.h"
#include "card/WrappedPlainTextLayout.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace sarvinel;

namespace {

// Every line of every block of a document, as its layout laid it out.
QStringList laidOutLines(QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        // Qt's plain-text layout lays a block out only once its rectangle is asked for. Reading
        // the lines before this call could find none.
        const QRectF bounds = document.documentLayout()->blockBoundingRect(block);
        lines.append(QStringLiteral("block %1: %2 x %3, %4 lines")
                         .arg(block.blockNumber())
                         .arg(bounds.width())
                         .arg(bounds.height())
                         .arg(block.lineCount()));
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.append(QStringLiteral("  %1+%2 at %3,%4 width %5 natural %6 height %7")
                             .arg(line.textStart())
                             .arg(line.textLength())
                             .arg(line.position().x())
                             .arg(line.position().y())
                             .arg(line.width())
                             .arg(line.naturalTextWidth())
                             .arg(line.height()));
        }
    }
    return lines;
}

// An editor whose text is laid out by Qt's own plain-text layout, or the
// card editor with ours, `width` pixels wide, wrapping at its width.
struct Editor {
    std::unique_ptr<QPlainTextEdit> edit;

    Editor(bool cardEditor, int width, const QString &text)
        : edit(cardEditor ? new CardMarkdownTextEdit : new QPlainTextEdit)
    {
        // A frame or a scroll bar would take pixels from the viewport, and the text would then
        // wrap at less than `width`.
        edit->setFrameShape(QFrame::NoFrame);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->resize(width, 400);
        // A hidden widget gets its resize event only when shown, so showing it before the text is
        // set has the text wrap at the final width.
        edit->show();
        edit->setPlainText(text);
    }
    QTextDocument &document() { return *edit->document(); }
    // Qt's plain-text layout gives this height in lines, not pixels, so ours has to count the same
    // way to match.
    qreal height() { return document().documentLayout()->documentSize().height(); }
};

const QString paragraph = QStringLiteral(
    "A paragraph long enough to wrap several times at the narrower widths, with a "
    "verylongwordthatcannotbreakatawordboundaryanywhereatall and a tab\there.");

} // namespace

class WrappedPlainTextLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void linesMatchQtsLayout_data();
    void linesMatchQtsLayout();
    void editsLeaveTheSameLinesAsQtsLayout_data();
    void editsLeaveTheSameLinesAsQtsLayout();
};

void WrappedPlainTextLayoutTest::linesMatchQtsLayout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    // Blank lines, indented items, right-to-left words and Chinese text without spaces each wrap
    // or align differently. The final line break leaves an empty last block.
    const QString mixed = QStringLiteral("# Heading\n\n") + paragraph + QStringLiteral("\n\n- item\n  - nested\n\n")
        + QStringLiteral("\u05e9\u05dc\u05d5\u05dd right to left \u05e2\u05d5\u05dc\u05dd\n\u4e2d\u6587\u6587\u672c\n");
    QTest::newRow("empty") << 200 << QString();
    QTest::newRow("one short line") << 200 << QStringLiteral("Short.");
    QTest::newRow("mixed blocks, narrow") << 90 << mixed;
    QTest::newRow("mixed blocks, wide") << 420 << mixed;
    QTest::newRow("no width: unwrapped") << 0 << mixed;
    QTest::newRow("narrower than a letter") << 9 << QStringLiteral("abc def");
}

void WrappedPlainTextLayoutTest::linesMatchQtsLayout()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    Editor qts(false, width, text);
    Editor ours(true, width, text);
    // If the card editor fell back to Qt's layout, the comparisons below would pass without
    // testing anything.
    QVERIFY(qobject_cast<WrappedPlainTextLayout *>(ours.document().documentLayout()));
    QCOMPARE(laidOutLines(ours.document()), laidOutLines(qts.document()));
    QCOMPARE(ours.document().lineCount(), qts.document().lineCount());
    QCOMPARE(ours.height(), qts.height());
}

void WrappedPlainTextLayoutTest::editsLeaveTheSameLinesAsQtsLayout_data()
{
    using Edit = std::function<void(QTextCursor &)>;
    QTest::addColumn<Edit>("edit");

    // Position and text are captured by value because the edit runs after this function has
    // returned.
    const auto at = [](int position, const QString &text) {
        return Edit([position, text](QTextCursor &cursor) {
            cursor.setPosition(position);
            cursor.insertText(text);
        });
    };
    QTest::newRow("a letter typed mid-paragraph") << at(40, QStringLiteral("x"));
    QTest::newRow("a word typed that wraps on") << at(30, QStringLiteral("wordwordword "));
    QTest::newRow("a line break typed") << at(20, QStringLiteral("\n"));
    QTest::newRow("a letter deleted") << Edit([](QTextCursor &cursor) {
        cursor.setPosition(50);
        cursor.deleteChar();
    });
    QTest::newRow("a stretch over two blocks deleted") << Edit([](QTextCursor &cursor) {
        cursor.setPosition(5);
        // The second paragraph starts at size + 1, so this removes the first one from position 5,
        // the line break and nine characters of the second, joining two blocks into one.
        cursor.setPosition(paragraph.size() + 10, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
    QTest::newRow("a format laid over part of a block") << Edit([](QTextCursor &cursor) {
        cursor.setPosition(10);
        cursor.setPosition(60, QTextCursor::KeepAnchor);
        QTextCharFormat larger;
        // Larger letters in part of a block change both where its lines break and how high they
        // are.
        larger.setFontPointSize(22);
        cursor.mergeCharFormat(larger);
    });
}

// Each block of both documents is laid out first, as a shown text is; the
// edit then lays out again what each layout lays out again.
void WrappedPlainTextLayoutTest::editsLeaveTheSameLinesAsQtsLayout()
{
    using Edit = std::function<void(QTextCursor &)>;
    QFETCH(Edit, edit);
    const QString text = paragraph + u'\n' + paragraph + QStringLiteral("\nlast line");
    Editor qts(false, 150, text);
    Editor ours(true, 150, text);
    // The strings are dropped; the calls are made for the layout they cause. Without them the
    // edits would meet blocks never laid out.
    laidOutLines(qts.document());
    laidOutLines(ours.document());
    QTextCursor qtsCursor(&qts.document());
    QTextCursor ourCursor(&ours.document());
    edit(qtsCursor);
    edit(ourCursor);
    QCOMPARE(laidOutLines(ours.document()), laidOutLines(qts.document()));
    QCOMPARE(ours.height(), qts.height());
}

// The editors are widgets, so this test needs a full application object.
QTEST_MAIN(WrappedPlainTextLayoutTest)
#include "tst_wrapped_plain_text_layout.moc"
