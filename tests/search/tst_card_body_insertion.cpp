/*
 * Checks the functions that insert text into a card's Markdown body by their exact output: the new
 * body and, for the insertions, the caret that goes with it. Each test is a pair of slots: Qt Test
 * runs the one ending in _data to fill a table, then calls the other once per row, where QFETCH
 * reads the columns by name. The tests share only two constant image lines, so they can run alone
 * or in any order. Carets, locations and lengths count UTF-16 units, as QString does.
 */
#include "search/CardBodyInsertion.h"

#include <QtTest>

using namespace sarvinel;

using OptionalInsertion = std::optional<BodyWithCaret>;
using OptionalRange = std::optional<TextRange>;
Q_DECLARE_METATYPE(OptionalInsertion)
Q_DECLARE_METATYPE(OptionalRange)

namespace {

// Wraps the expected result in the column's own type, because Qt Test checks each row value
// against the type of its column. Rows that expect no insertion spell out OptionalInsertion() for
// the same reason.
OptionalInsertion inserted(const QString &body, qsizetype caret)
{
    return BodyWithCaret{body, caret};
}

// Without a length this is a bare caret: at(1) in "ab" stands between the two letters. Nothing is
// checked here, so rows can build ranges that no body holds, such as at(-1).
OptionalRange at(qint64 location, qint64 length = 0)
{
    return TextRange{location, length};
}

const QString imageP = QStringLiteral("![p](../images/p.png)");
const QString imageQ = QStringLiteral("![q](../images/q.png)");

} // namespace

class CardBodyInsertionTest : public QObject {
    Q_OBJECT

private slots:
    void lineClasses_data();
    void lineClasses();
    void atLastSelection_data();
    void atLastSelection();
    void blockAtLastSelection_data();
    void blockAtLastSelection();
    void beforeTrailingAttachments_data();
    void beforeTrailingAttachments();
    void hubReferenceBeforeTrailingAttachments_data();
    void hubReferenceBeforeTrailingAttachments();
    void normalize_data();
    void normalize();
    void lengthBeforeTrailingReferences_data();
    void lengthBeforeTrailingReferences();
};

// In each row where attachment is true, trailingReference is true as well; web links, citations
// and bare addresses are references only. Other text on the line makes both false.
void CardBodyInsertionTest::lineClasses_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("attachment");
    QTest::addColumn<bool>("trailingReference");

    QTest::newRow("local image") << "  ![p](../images/p.png)\t" << true << true;
    QTest::newRow("local link") << "[notes](files/a.pdf)" << true << true;
    QTest::newRow("absolute path") << "[a](/home/a.pdf)" << true << true;
    QTest::newRow("web link") << "[site](https://example.org)" << false << true;
    // The blank before mailto must not hide the scheme, or the link would pass for a local file.
    QTest::newRow("scheme after blanks") << "[site]( mailto:a@b.c)" << false << true;
    QTest::newRow("fragment") << "[top](#top)" << false << true;
    QTest::newRow("scheme-relative") << "![p](//host/p.png)" << false << true;
    QTest::newRow("text after the image") << "![p](p.png) see" << false << false;
    QTest::newRow("two images") << "![p](p.png) ![q](q.png)" << false << false;
    QTest::newRow("citation") << "[@smith2020, p. 3]" << false << true;
    QTest::newRow("citations in a row") << "[@a] [@b]\t[@c, 4]" << false << true;
    QTest::newRow("citation and text") << "[@a] and more" << false << false;
    QTest::newRow("bare address") << "https://example.org/x" << false << true;
    // Written bare, even a file address is a reference and not an attachment; the rows that are
    // attachments all use the link or image form.
    QTest::newRow("bare address in angle brackets") << "<file:///tmp/a.pdf>" << false << true;
    QTest::newRow("www address") << "www.example.org" << false << true;
    QTest::newRow("address and text") << "https://example.org is good" << false << false;
    QTest::newRow("card link") << "[[4a]]" << false << false;
    QTest::newRow("blank") << " \t" << false << false;
}

void CardBodyInsertionTest::lineClasses()
{
    QFETCH(QString, line);
    QFETCH(bool, attachment);
    QFETCH(bool, trailingReference);
    QCOMPARE(isAttachmentLine(line), attachment);
    QCOMPARE(isTrailingReferenceLine(line), trailingReference);
}

// The text is trimmed, replaces the selected range and leaves the caret right behind itself. Blank
// text or an unusable selection gives no result instead of an unchanged body, so a caller can tell
// that nothing was inserted.
void CardBodyInsertionTest::atLastSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    QTest::addColumn<OptionalRange>("selection");
    QTest::addColumn<OptionalInsertion>("expected");

    // Trimming leaves the 6 units of [[4a]], so the caret is 1 + 6 = 7.
    QTest::newRow("at a caret") << " [[4a]]\n" << "ab" << at(1) << inserted("a[[4a]]b", 7);
    QTest::newRow("replaces the selection") << "X" << "abc" << at(1, 1) << inserted("aXc", 2);
    QTest::newRow("at the end") << "X" << "ab" << at(2) << inserted("abX", 3);
    // The emoji takes two UTF-16 units, so location 2 is the end of the body, not a point past it.
    QTest::newRow("after an emoji") << "X" << "\U0001F600" << at(2) << inserted("\U0001F600X", 3);
    QTest::newRow("blank text") << " \n\t" << "ab" << at(1) << OptionalInsertion();
    QTest::newRow("no selection") << "X" << "ab" << OptionalRange() << OptionalInsertion();
    // The range ends at 1 + 2 = 3, past the 2 units of the body; it is refused, not cut to fit.
    QTest::newRow("selection past the end") << "X" << "ab" << at(1, 2) << OptionalInsertion();
    QTest::newRow("not found") << "X" << "ab" << at(TextRange::notFound) << OptionalInsertion();
}

void CardBodyInsertionTest::atLastSelection()
{
    QFETCH(QString, text);
    QFETCH(QString, body);
    QFETCH(OptionalRange, selection);
    QFETCH(OptionalInsertion, expected);
    QCOMPARE(insertAtLastSelection(text, body, selection), expected);
}

// The text must end up on a line of its own. A line feed goes before it unless the insertion point
// is at location 0 or right behind a line feed, another goes after it, and the caret lands behind
// that last one.
void CardBodyInsertionTest::blockAtLastSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    QTest::addColumn<OptionalRange>("selection");
    QTest::addColumn<OptionalInsertion>("expected");

    QTest::newRow("at location 0") << "T" << "abc" << at(0) << inserted("T\nabc", 2);
    // The line feed at index 2 already ends the line above, so only the closing one is added: 3 +
    // 1 + 1 = 5.
    QTest::newRow("right after a line feed") << "T" << "ab\ncd" << at(3) << inserted("ab\nT\ncd", 5);
    QTest::newRow("splits a line") << "T" << "abcd" << at(2) << inserted("ab\nT\ncd", 5);
    // The line feeds around T are trimmed first, or blank lines would appear. "bc" is replaced and
    // the caret is 1 + 1 + 1 + 1 = 4.
    QTest::newRow("replaces a selection") << "\nT\n" << "abcd" << at(1, 2) << inserted("a\nT\nd", 4);
    QTest::newRow("at the end") << "T" << "ab" << at(2) << inserted("ab\nT\n", 5);
    QTest::newRow("blank text") << "  " << "ab" << at(1) << OptionalInsertion();
    QTest::newRow("no selection") << "T" << "ab" << OptionalRange() << OptionalInsertion();
    QTest::newRow("invalid selection") << "T" << "ab" << at(-1) << OptionalInsertion();
}

void CardBodyInsertionTest::blockAtLastSelection()
{
    QFETCH(QString, text);
    QFETCH(QString, body);
    QFETCH(OptionalRange, selection);
    QFETCH(OptionalInsertion, expected);
    QCOMPARE(insertBlockAtLastSelection(text, body, selection), expected);
}

// The text becomes a paragraph above the trailing attachment lines, or at the end if there are
// none. A citation instead joins a last line of citations, behind one space. When text is
// inserted, line breaks at both ends of the body are dropped.
void CardBodyInsertionTest::beforeTrailingAttachments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    QTest::addColumn<OptionalInsertion>("expected");

    // Nothing is inserted, so the body keeps its closing line feed and the caret goes to its end.
    QTest::newRow("blank text keeps the body") << " \n" << "Text\n" << inserted("Text\n", 5);
    QTest::newRow("blank body") << " [@a] " << "\n \n" << inserted("[@a]", 4);
    QTest::newRow("after plain text") << "[@a]" << "\nText\n\n" << inserted("Text\n\n[@a]", 10);
    // The blanks behind [@a] go before the joining space is added: 4 + 2 + 4 + 1 + 4 = 15.
    QTest::newRow("joins a citation line") << "[@b]" << "Text\n\n[@a]  \n" << inserted("Text\n\n[@a] [@b]", 15);
    QTest::newRow("citation line above an image block")
        << "[@b]" << "Text\n\n[@a]\n\n" + imageP
        << inserted("Text\n\n[@a] [@b]\n\n" + imageP, 15);
    // The blank line between the images stays, since this function does not gather the block. The
    // caret is 4 + 2 + 3 = 9.
    QTest::newRow("text above the block")
        << "New" << "Text\n\n\n" + imageP + "\n\n" + imageQ + "\n"
        << inserted("Text\n\nNew\n\n" + imageP + "\n\n" + imageQ, 9);
    QTest::newRow("only attachment lines")
        << "Note" << imageP + "\n" + imageQ << inserted("Note\n\n" + imageP + "\n" + imageQ, 4);
    // A link to a web address is no attachment: the citation goes after it.
    QTest::newRow("body ends in a web link")
        << "[@a]" << "Text\n[site](https://example.org)"
        << inserted("Text\n[site](https://example.org)\n\n[@a]", 38);
    QTest::newRow("caret counts UTF-16 units")
        << "[@a]" << "\U0001F600\n\n" + imageP << inserted("\U0001F600\n\n[@a]\n\n" + imageP, 8);
}

void CardBodyInsertionTest::beforeTrailingAttachments()
{
    QFETCH(QString, text);
    QFETCH(QString, body);
    QFETCH(OptionalInsertion, expected);
    QCOMPARE(OptionalInsertion(insertBeforeTrailingAttachments(text, body)), expected);
}

// An entry goes on the very next line when the text ends in an entry or in the indented snippet
// under one; after other text a blank line comes first. The first entry is 13 units long, the
// second with its snippet 24, so the continued rows give 4 + 2 + 13 + 1 + 24 = 44.
void CardBodyInsertionTest::hubReferenceBeforeTrailingAttachments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    QTest::addColumn<OptionalInsertion>("expected");

    const QString first = QStringLiteral("- [[1 | One]]");
    const QString second = QStringLiteral("- [[2 | Two]]\n  Snippet.");
    QTest::newRow("starts a new paragraph") << second << "Text" << inserted("Text\n\n" + second, 30);
    QTest::newRow("continues after an entry") << second << "Text\n\n" + first
                                              << inserted("Text\n\n" + first + "\n" + second, 44);
    QTest::newRow("continues after a snippet line")
        << first << "Text\n\n" + second << inserted("Text\n\n" + second + "\n" + first, 44);
    // The tab neither hides the existing entry nor gets trimmed: 8 + 1 + 24 = 33.
    QTest::newRow("indented entry") << second << "\t- [[1]]" << inserted("\t- [[1]]\n" + second, 33);
    QTest::newRow("above an image block")
        << second << "Text\n\n" + first + "\n\n" + imageP
        << inserted("Text\n\n" + first + "\n" + second + "\n\n" + imageP, 44);
    QTest::newRow("a citation line is not joined")
        << first << "[@a]" << inserted("[@a]\n\n" + first, 19);
}

void CardBodyInsertionTest::hubReferenceBeforeTrailingAttachments()
{
    QFETCH(QString, text);
    QFETCH(QString, body);
    QFETCH(OptionalInsertion, expected);
    QCOMPARE(OptionalInsertion(insertHubReferenceBeforeTrailingAttachments(text, body)), expected);
}

// The canonical form is the text, one blank line, then the trimmed attachment lines without gaps
// and with no line break at the end. A body that does not end in such a block comes back
// unchanged.
void CardBodyInsertionTest::normalize_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("gathers the block")
        << "Text\n\n\n\n" + imageP + "\n\n" + imageQ << "Text\n\n" + imageP + "\n" + imageQ;
    QTest::newRow("trims the lines and the end")
        << "Text\n  " + imageP + "\t\n\n\n" << "Text\n\n" + imageP;
    QTest::newRow("blank lines with blanks above") << "Text\n  \n\t\n" + imageP << "Text\n\n" + imageP;
    QTest::newRow("only attachment lines") << "\n" + imageP + "\n\n  " + imageQ + "\n" << imageP + "\n" + imageQ;
    QTest::newRow("already canonical") << "Text\n\n" + imageP << "Text\n\n" + imageP;
    // Leading line breaks go only because a block follows; the row without a block below keeps its
    // own.
    QTest::newRow("canonical but for a leading line break") << "\nText\n\n" + imageP << "Text\n\n" + imageP;
    QTest::newRow("blank body unchanged") << " \n\n" << " \n\n";
    QTest::newRow("no block keeps line breaks") << "\nText\n\n" << "\nText\n\n";
    QTest::newRow("web link is no block")
        << "Text\n\n[site](https://example.org)\n" << "Text\n\n[site](https://example.org)\n";
    QTest::newRow("text below the images") << imageP + "\nText\n" << imageP + "\nText\n";
}

void CardBodyInsertionTest::normalize()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    QCOMPARE(normalizeTrailingAttachmentBlock(body), expected);
}

// Measures the body up to the end of the text above the trailing references, without the line
// breaks between them. Citations and web addresses are skipped here as well as attachments.
void CardBodyInsertionTest::lengthBeforeTrailingReferences_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qsizetype>("length");

    QTest::newRow("bare address") << "Text\n\n\nhttps://example.org\n" << qsizetype(4);
    QTest::newRow("mixed reference lines")
        << "Text\n[@a]\n[site](https://example.org)\n" + imageP << qsizetype(4);
    QTest::newRow("blank body") << "  \n" << qsizetype(0);
    // With no references to skip, the closing line breaks count too: 4 + 2 = 6.
    QTest::newRow("no reference lines") << "Text\n\n" << qsizetype(6);
    QTest::newRow("only reference lines") << "[@a]\n" + imageP << qsizetype(0);
    // The caret lands after the text of the body as the editor holds it.
    QTest::newRow("leading line breaks") << "\n\nText\n\n[@a]" << qsizetype(6);
    QTest::newRow("UTF-16 units") << "\U0001F600 x\n\n[@a]" << qsizetype(4);
}

void CardBodyInsertionTest::lengthBeforeTrailingReferences()
{
    QFETCH(QString, body);
    QFETCH(qsizetype, length);
    QCOMPARE(textLengthBeforeTrailingAttachments(body), length);
}

QTEST_GUILESS_MAIN(CardBodyInsertionTest)
#include "tst_card_body_insertion.moc"
