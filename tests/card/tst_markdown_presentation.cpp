#include "card/CardMarkdownHighlighter.h"
#include "card/CardMarkdownTextView.h"
#include "card/ZettelMarkdownPreviewTextView.h"
#include "model/CardBodyParseLimit.h"
#include "model/LongCardBody.h"
#include "platform/BackgroundWorkPool.h"
#include "support/HeldLane.h"
#include "ui/ViewPalette.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// A format in a few words: the properties the presentation sets, named by
// what they mean rather than by value.
QString describe(const QTextCharFormat &format, const QPlainTextEdit &view)
{
    const QPalette palette = view.palette();
    QStringList words;
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() != view.font().pointSizeF())
        words << QStringLiteral("%1pt").arg(format.fontPointSize());
    if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() >= QFont::Bold)
        words << QStringLiteral("bold");
    if (format.hasProperty(QTextFormat::FontItalic) && format.fontItalic())
        words << QStringLiteral("italic");
    if (format.hasProperty(QTextFormat::FontFamilies)
        && format.fontFamilies().toStringList() == QFontDatabase::systemFont(QFontDatabase::FixedFont).families())
        words << QStringLiteral("mono");
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor color = format.foreground().color();
        if (color == ViewPalette::link(palette))
            words << QStringLiteral("link");
        else if (color == ViewPalette::red(palette))
            words << QStringLiteral("red");
        else if (color == ViewPalette::secondaryText(palette))
            words << QStringLiteral("secondary");
        else
            words << color.name();
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        words << QStringLiteral("shaded");
    if (format.fontUnderline())
        words << QStringLiteral("underline");
    if (format.fontStrikeOut())
        words << QStringLiteral("strike");
    return words.join(u' ');
}

// Every formatted range of every block: "b<block> <start>+<length> <format>",
// joined by " | ". Blocks without formats are left out.
QString dump(const QPlainTextEdit &view)
{
    QStringList ranges;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            ranges << QStringLiteral("b%1 %2+%3 %4")
                          .arg(block.blockNumber())
                          .arg(range.start)
                          .arg(range.length)
                          .arg(describe(range.format, view));
        }
    }
    return ranges.join(QStringLiteral(" | "));
}

QSet<QString> keys(std::initializer_list<QString> addresses)
{
    return QSet<QString>(addresses);
}

} // namespace

class MarkdownPresentationTest : public QObject {
    Q_OBJECT

private slots:
    void presentation_data();
    void presentation();
    void editsRestyleTheBlocksTheyChange();
    void cardKeysAndPaletteRestyleWithoutAnEdit();
    void longBodiesSettleToTheParsedFormats();
    void aLongBodysParseWaitsForTheOtherLargeParses();
    void aBodyBeyondTheParseLimitIsShownPlain();
};

void MarkdownPresentationTest::presentation_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QSet<QString>>("cardKeys");
    QTest::addColumn<QString>("expected");

    const QSet<QString> none;
    QTest::newRow("empty body") << "" << none << "";
    QTest::newRow("level-1 heading, marker included") << "# Title" << none << "b0 0+7 22pt bold";
    QTest::newRow("level-6 heading") << "###### Six" << none << "b0 0+10 14pt bold";
    // The markers keep the look of the text around them.
    QTest::newRow("inline kinds") << "**b** *i* ~~s~~ `c`" << none
                                  << "b0 2+1 bold | b0 7+1 italic | b0 12+1 strike | b0 17+1 mono shaded";
    // The later font replaces the earlier whole: no bold-italic.
    QTest::newRow("strong and emphasised is italic only") << "***x***" << none << "b0 3+1 italic";
    QTest::newRow("code inside strong is regular monospace")
        << "**a `c`**" << none << "b0 0+5 bold | b0 5+1 mono shaded | b0 6+3 bold";
    QTest::newRow("emphasis inside a heading has the body size")
        << "# a *b*" << none << "b0 0+5 22pt bold | b0 5+1 italic | b0 6+1 22pt bold";
    QTest::newRow("strike-out kept under emphasis") << "*~~x~~*" << none << "b0 3+1 italic strike";
    QTest::newRow("list markers only") << "1. one\n2. two\n- three" << none
                                       << "b0 0+3 secondary | b1 0+3 secondary | b2 0+2 secondary";
    QTest::newRow("card links by their target, any case")
        << "[[4a]] [[9z]] [[4A | x]]" << keys({"4a"})
        << "b0 0+6 link underline | b0 7+6 red underline | b0 14+10 link underline";
    QTest::newRow("without cards every link is missing") << "[[4a]]" << none << "b0 0+6 red underline";
    QTest::newRow("citation: the key only") << "[@doe2020, p. 3]" << none << "b0 2+7 link underline";
    QTest::newRow("images and links keep the base") << "![x](a.png) [t](https://e.org)" << none << "";
    QTest::newRow("strike-out across lines") << "~~a\nb~~" << none << "b0 2+1 strike | b1 0+1 strike";
    QTest::newRow("setext heading over two blocks") << "Top\n===" << none << "b0 0+3 22pt bold | b1 0+3 22pt bold";
}

void MarkdownPresentationTest::presentation()
{
    QFETCH(QString, body);
    QFETCH(QSet<QString>, cardKeys);
    QFETCH(QString, expected);

    ZettelMarkdownPreviewTextView preview(body, cardKeys);
    QCOMPARE(dump(preview), expected);

    // The editor shows the same.
    CardMarkdownTextView::Configuration configuration;
    configuration.text.get = [body] { return body; };
    configuration.cardKeys = cardKeys;
    CardMarkdownTextView editor(configuration);
    QCOMPARE(dump(*editor.textView()), expected);
}

void MarkdownPresentationTest::editsRestyleTheBlocksTheyChange()
{
    QString text = QStringLiteral("~~a\nb\n**c**");
    CardMarkdownTextView::Configuration configuration;
    configuration.text = {[&text] { return text; }, [&text](const QString &value) { text = value; }};
    CardMarkdownTextView editor(configuration);
    QCOMPARE(dump(*editor.textView()), QStringLiteral("b2 2+1 bold"));

    // Closing the strike-out on the second line restyles the first one too.
    QTextCursor cursor = editor.textView()->textCursor();
    cursor.setPosition(5);
    editor.textView()->setTextCursor(cursor);
    QTest::keyClicks(editor.textView(), QStringLiteral("~~"));
    QCOMPARE(text, QStringLiteral("~~a\nb~~\n**c**"));
    QCOMPARE(dump(*editor.textView()), QStringLiteral("b0 2+1 strike | b1 0+1 strike | b2 2+1 bold"));

    // Formats of an earlier text never linger.
    QTest::keyClick(editor.textView(), Qt::Key_Backspace);
    QCOMPARE(dump(*editor.textView()), QStringLiteral("b2 2+1 bold"));
}

void MarkdownPresentationTest::cardKeysAndPaletteRestyleWithoutAnEdit()
{
    CardMarkdownTextView::Configuration configuration;
    configuration.text.get = [] { return QStringLiteral("[[4a]]"); };
    CardMarkdownTextView editor(configuration);
    QCOMPARE(dump(*editor.textView()), QStringLiteral("b0 0+6 red underline"));

    configuration.cardKeys = keys({"4a"});
    editor.updateConfiguration(configuration);
    QCOMPARE(dump(*editor.textView()), QStringLiteral("b0 0+6 link underline"));

    QPalette dark = editor.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Link, QColor(0x4e, 0xa1, 0xff));
    editor.setPalette(dark);
    QCOMPARE(dump(*editor.textView()), QStringLiteral("b0 0+6 link underline"));
    const QTextLayout::FormatRange range = editor.textView()->document()->begin().layout()->formats().first();
    // A link colour that reads well on the dark editor is kept as it is.
    QCOMPARE(range.format.foreground().color(), QColor(0x4e, 0xa1, 0xff));
}

void MarkdownPresentationTest::longBodiesSettleToTheParsedFormats()
{
    // A body long enough to be parsed off the main thread, its first lines
    // "**bold**" and "~~a", then plain filler lines. It shows plain until
    // its first parse is back; then the lines shown are formatted, and the
    // others only once they are shown.
    QString text = QStringLiteral("**bold**\n~~a\n");
    while (text.size() < LongCardBody::backgroundParseLength)
        text += QStringLiteral("plain words on a line\n");
    text += QStringLiteral("**far**");
    CardMarkdownTextView::Configuration configuration;
    configuration.text = {[&text] { return text; }, [&text](const QString &value) { text = value; }};
    CardMarkdownTextView editor(configuration);
    editor.resize(400, 300);
    editor.show();
    auto *highlighter = editor.findChild<CardMarkdownHighlighter *>();
    QTRY_COMPARE(dump(*editor.textView()), QStringLiteral("b0 2+4 bold"));
    QVERIFY(!highlighter->isParsingInBackground());
    // A line far below the shown ones is not even laid out.
    const QTextDocument &document = *editor.textView()->document();
    QCOMPARE(document.findBlockByNumber(document.blockCount() / 2).layout()->lineCount(), 0);
    const QTextBlock farBlock = document.lastBlock();
    QTextCursor far = editor.textView()->textCursor();
    far.movePosition(QTextCursor::End);
    editor.textView()->setTextCursor(far);
    editor.textView()->ensureCursorVisible();
    QTRY_VERIFY(dump(*editor.textView()).endsWith(QStringLiteral("b%1 2+3 bold").arg(farBlock.blockNumber())));
    far.movePosition(QTextCursor::Start);
    editor.textView()->setTextCursor(far);
    editor.textView()->ensureCursorVisible();
    // The formats of every line but the far one.
    const auto nearDump = [&editor, farBlock] {
        return dump(*editor.textView()).section(QStringLiteral(" | b%1 ").arg(farBlock.blockNumber()), 0, 0);
    };

    // Until the parse is back, the edited block's formats move with the
    // text: a letter typed inside the bold word is bold at once.
    QSignalSpy applied(highlighter, &CardMarkdownHighlighter::backgroundFormatsApplied);
    QTextCursor cursor = editor.textView()->textCursor();
    cursor.setPosition(4);
    editor.textView()->setTextCursor(cursor);
    QTest::keyClick(editor.textView(), Qt::Key_X);
    QCOMPARE(nearDump(), QStringLiteral("b0 2+5 bold"));
    QVERIFY(applied.wait());
    QCOMPARE(nearDump(), QStringLiteral("b0 2+5 bold"));

    // An edit that restyles another block: closing the strike-out on the
    // third line strikes the second one through once the parse is back,
    // exactly as a fresh editor shows the text.
    cursor.setPosition(int(text.indexOf(QStringLiteral("plain"))));
    editor.textView()->setTextCursor(cursor);
    QTest::keyClicks(editor.textView(), QStringLiteral("b~~"));
    QTRY_VERIFY(!highlighter->isParsingInBackground());
    CardMarkdownTextView::Configuration fresh;
    fresh.text.get = [&text] { return text; };
    CardMarkdownTextView expected(fresh);
    expected.resize(400, 300);
    expected.show();
    QTRY_VERIFY(!expected.findChild<CardMarkdownHighlighter *>()->isParsingInBackground());
    QTRY_VERIFY(dump(*expected.textView()).contains(QStringLiteral("b1 2+1 strike | b2 0+1 strike")));
    QVERIFY(dump(*editor.textView()).contains(QStringLiteral("b1 2+1 strike | b2 0+1 strike")));
    // The far line's formats came when it was shown; the fresh editor
    // never showed it.
    QCOMPARE(nearDump(), dump(*expected.textView()));
}

void MarkdownPresentationTest::aLongBodysParseWaitsForTheOtherLargeParses()
{
    // Another large parse holds the lane: the body shows plain until that
    // one ends, then gets its formats.
    HeldLane otherParse(largeTextParseLane());
    QString text = QStringLiteral("**bold**\n");
    while (text.size() < LongCardBody::backgroundParseLength)
        text += QStringLiteral("plain words on a line\n");
    CardMarkdownTextView::Configuration configuration;
    configuration.text = {[&text] { return text; }, [&text](const QString &value) { text = value; }};
    CardMarkdownTextView editor(configuration);
    editor.resize(400, 300);
    editor.show();
    auto *highlighter = editor.findChild<CardMarkdownHighlighter *>();
    QTRY_VERIFY(highlighter->isParsingInBackground());
    // Ample time for a parse of this body to come back, had it run.
    QTest::qWait(300);
    QVERIFY(highlighter->isParsingInBackground());
    QCOMPARE(dump(*editor.textView()), QString());
    otherParse.release();
    QTRY_COMPARE(dump(*editor.textView()), QStringLiteral("b0 2+4 bold"));
}

void MarkdownPresentationTest::aBodyBeyondTheParseLimitIsShownPlain()
{
    // The index leaves such a body unparsed; the editor shows it plain
    // rather than build its Markdown tree on the main thread. One byte less
    // and it is styled as ever.
    const QString body = QStringLiteral("**bold** and [[4a]]");
    const qsizetype bytes = body.toUtf8().size();
    for (const auto &[limit, expected] :
        {std::pair{bytes - 1, QString()}, std::pair{bytes, QStringLiteral("b0 2+4 bold | b0 13+6 red underline")}}) {
        const ScopedCardBodyParseLimit scopedLimit(limit);
        CardMarkdownTextView::Configuration configuration;
        configuration.text.get = [body] { return body; };
        CardMarkdownTextView editor(configuration);
        QCOMPARE(dump(*editor.textView()), expected);
    }
}

QTEST_MAIN(MarkdownPresentationTest)
#include "tst_markdown_presentation.moc"
