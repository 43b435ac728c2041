/*
 * Checks three text functions for card bodies through tables of body, position and expected
 * result: replacing a range, toggling strikethrough, and finding the reference at the caret.
 * Positions and lengths count UTF-16 units, and a range or offset that does not fit the body gives
 * nullopt instead of being clamped. The two edits return a new body together with the selection
 * that belongs to it, so the result of one can be fed into the next.
 */
#include "search/CardBodyEditing.h"

#include <QtTest>

using namespace sarvinel;

using OptionalEdit = std::optional<BodyWithSelection>;
using OptionalReference = std::optional<CardBodyCursorReference>;
Q_DECLARE_METATYPE(OptionalEdit)
Q_DECLARE_METATYPE(OptionalReference)

namespace {

OptionalEdit edited(const QString &body, qint64 location, qint64 length)
{
    return BodyWithSelection{body, TextRange{location, length}};
}

} // namespace

class CardBodyEditingTest : public QObject {
    Q_OBJECT

private slots:
    void replacing_data();
    void replacing();
    void strikethrough_data();
    void strikethrough();
    void strikethroughRoundTrip();
    void referenceUnderCaret_data();
    void referenceUnderCaret();
};

void CardBodyEditingTest::replacing_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("location");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<OptionalEdit>("expected");

    // The replacement is two blanks, and the selection becomes an empty caret behind them. Here
    // the blank at 3 makes way for two, so the caret lands at 3 + 2 = 5.
    QTest::newRow("inside") << "one two" << qint64(3) << qint64(1) << edited("one  two", 5, 0);
    QTest::newRow("at the very end") << "one" << qint64(3) << qint64(0) << edited("one  ", 5, 0);
    QTest::newRow("one beyond the end") << "one" << qint64(4) << qint64(0) << OptionalEdit();
    // The start is inside, but 2 + 2 = 4 passes the length of 3; the range is refused, not
    // shortened.
    QTest::newRow("reaching past the end") << "one" << qint64(2) << qint64(2) << OptionalEdit();
    QTest::newRow("negative length") << "one" << qint64(1) << qint64(-1) << OptionalEdit();
    QTest::newRow("negative location") << "one" << qint64(-1) << qint64(1) << OptionalEdit();
    QTest::newRow("not found") << "one" << TextRange::notFound << qint64(0) << OptionalEdit();
    // location + length would overflow a naive bounds check.
    QTest::newRow("huge length") << "one" << qint64(1) << TextRange::notFound << OptionalEdit();
    // Positions count UTF-16 code units: the emoji takes two.
    QTest::newRow("after an emoji") << "\U0001F600x" << qint64(2) << qint64(1) << edited("\U0001F600  ", 4, 0);
}

void CardBodyEditingTest::replacing()
{
    QFETCH(QString, body);
    QFETCH(qint64, location);
    QFETCH(qint64, length);
    QFETCH(OptionalEdit, expected);
    QCOMPARE(replacingRange(TextRange{location, length}, QStringLiteral("  "), body), expected);
}

void CardBodyEditingTest::strikethrough_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("location");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<OptionalEdit>("expected");

    // The opening marker pushes the word two units on, so the selection moves from 2 to 4 and
    // still covers the word.
    QTest::newRow("wraps a word") << "a word b" << qint64(2) << qint64(4) << edited("a ~~word~~ b", 4, 4);
    // The markers at 2 and 8 lie outside the selection. Removing the opening one moves the
    // selection back from 4 to 2.
    QTest::newRow("unwraps around the selection")
        << "a ~~word~~ b" << qint64(4) << qint64(4) << edited("a word b", 2, 4);
    QTest::newRow("unwraps a selection with its markers")
        << "a ~~word~~ b" << qint64(2) << qint64(8) << edited("a word b", 2, 4);
    QTest::newRow("markers around the whole body") << "~~w~~" << qint64(2) << qint64(1) << edited("w", 0, 1);
    // Unwrapping takes a marker on both sides; with one missing, the text is wrapped again and the
    // marker already there stays.
    QTest::newRow("marker on one side only") << "~~word b" << qint64(2) << qint64(4) << edited("~~~~word~~ b", 4, 4);
    QTest::newRow("one tilde after the selection")
        << "~~word~" << qint64(2) << qint64(4) << edited("~~~~word~~~", 4, 4);
    // No room for two markers before a selection at location 1.
    QTest::newRow("starts at location 1") << "~word~~" << qint64(1) << qint64(4) << edited("~~~word~~~~", 3, 4);
    // Three units are too short to hold two markers.
    QTest::newRow("three tildes") << "~~~" << qint64(0) << qint64(3) << edited("~~~~~~~", 2, 3);
    // Exactly two markers with nothing between them: both go, and an empty body with a caret at 0
    // remains.
    QTest::newRow("four tildes") << "~~~~" << qint64(0) << qint64(4) << edited("", 0, 0);
    QTest::newRow("after an emoji") << "\U0001F600 word" << qint64(3) << qint64(4)
                                    << edited("\U0001F600 ~~word~~", 5, 4);
    QTest::newRow("empty selection") << "a word" << qint64(2) << qint64(0) << OptionalEdit();
    QTest::newRow("past the end") << "a word" << qint64(2) << qint64(5) << OptionalEdit();
    QTest::newRow("not found") << "a word" << TextRange::notFound << qint64(1) << OptionalEdit();
}

void CardBodyEditingTest::strikethrough()
{
    QFETCH(QString, body);
    QFETCH(qint64, location);
    QFETCH(qint64, length);
    QFETCH(OptionalEdit, expected);
    QCOMPARE(toggleStrikethrough(body, TextRange{location, length}), expected);
}

void CardBodyEditingTest::strikethroughRoundTrip()
{
    const QString body = QStringLiteral("keep this word here");
    const TextRange word{10, 4};
    const OptionalEdit on = toggleStrikethrough(body, word);
    QVERIFY(on);
    QCOMPARE(on->body.mid(on->selection.location, on->selection.length), QStringLiteral("word"));
    // The returned selection, now (12, 4), goes straight back in, as a second use of the toggle
    // would do. This takes the case of markers around the selection and has to restore both body
    // and range.
    const OptionalEdit off = toggleStrikethrough(on->body, on->selection);
    QVERIFY(off);
    QCOMPARE(off->body, body);
    QCOMPARE(off->selection, word);
}

void CardBodyEditingTest::referenceUnderCaret_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<OptionalReference>("expected");

    // Card link at 4..18, citation at 23..37, link at 41..59, length 60.
    const QString body = QStringLiteral("See [[4a | Title]] and [@smith, p. 3] or [doc](files/a.pdf).");
    const OptionalReference link = CardBodyCursorReference::makeArtifact(ArtifactReference{
        ArtifactReference::Kind::link, "doc", "files/a.pdf", "[doc](files/a.pdf)", 0});
    // A card link is reported by its target alone, without the label or the blank before the bar.
    QTest::newRow("card link start") << body << qint64(4) << OptionalReference(CardBodyCursorReference::cardLink("4a"));
    QTest::newRow("inside the card link label")
        << body << qint64(12) << OptionalReference(CardBodyCursorReference::cardLink("4a"));
    QTest::newRow("right after the closing brackets")
        << body << qint64(18) << OptionalReference(CardBodyCursorReference::cardLink("4a"));
    // The offset right after a reference still belongs to it, so 18 finds the link and 19 is the
    // first offset outside.
    QTest::newRow("plain text") << body << qint64(19) << OptionalReference();
    QTest::newRow("body start") << body << qint64(0) << OptionalReference();
    QTest::newRow("citation locator")
        << body << qint64(33) << OptionalReference(CardBodyCursorReference::citation("smith"));
    QTest::newRow("link label") << body << qint64(42) << link;
    QTest::newRow("right after the link") << body << qint64(59) << link;
    // The full stop lies between the link's end at 59 and the caret, so no reference is touched.
    QTest::newRow("body end") << body << qint64(60) << OptionalReference();
    QTest::newRow("beyond the end") << body << qint64(61) << OptionalReference();
    QTest::newRow("negative") << body << qint64(-1) << OptionalReference();
    // Offset 5 ends the first link and starts the second; the first wins.
    QTest::newRow("between adjacent card links")
        << "[[1]][[2]]" << qint64(5) << OptionalReference(CardBodyCursorReference::cardLink("1"));
    QTest::newRow("card link ending the body")
        << "x [[2b]]" << qint64(8) << OptionalReference(CardBodyCursorReference::cardLink("2b"));
    // Card links come before citations in the parser's order.
    QTest::newRow("citation inside a card link")
        << "[[@key]]" << qint64(3) << OptionalReference(CardBodyCursorReference::cardLink("@key"));
    // The emoji and the blank take three units, so the image starts at 3; counted in characters it
    // would start at 2.
    QTest::newRow("image after an emoji")
        << "\U0001F600 ![p](a.png)" << qint64(3)
        << OptionalReference(CardBodyCursorReference::makeArtifact(
               ArtifactReference{ArtifactReference::Kind::image, "p", "a.png", "![p](a.png)", 0}));
}

void CardBodyEditingTest::referenceUnderCaret()
{
    QFETCH(QString, body);
    QFETCH(qint64, offset);
    QFETCH(OptionalReference, expected);
    QCOMPARE(cursorReference(body, offset), expected);
}

// No GUI application is created, since the tested functions work on strings.
QTEST_GUILESS_MAIN(CardBodyEditingTest)
#include "tst_card_body_editing.moc"
