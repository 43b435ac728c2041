/*
 * Checks how a Markdown body is split into headings, highlights, list markers, card links,
 * citations and artifacts, each with its place in the source. The table-driven tests parse a body,
 * print the elements as short text lines and compare them with the expected lines of the row, so
 * order, ranges and numbering are all checked at once. The same bodies then go through the visitor
 * and the references-only parses, which must agree with the full parse. Further tests cover the
 * mapping from line and byte column to UTF-16 offset, the sharing of equal strings in long bodies,
 * and parsing on several threads.
 */
#include "model/LongCardBody.h"
#include "model/MarkdownBodyCollector.h"
#include "model/ZettelMarkdownProfile.h"

#include <QtTest>

#include <thread>

using namespace sarvinel;
using namespace sarvinel::ZettelMarkdownProfile;

namespace {

// Writes a range as start+length in UTF-16 units: "3+5" covers the units 3 to 7, and the first
// unit after it is 8.
QString rangeText(const TextRange &range)
{
    return QStringLiteral("%1+%2").arg(range.location).arg(range.length);
}

// One line per element, in document order: compact enough to state every
// range of a case in one table row.
QStringList dump(const Document &document)
{
    QStringList lines;
    for (const Element &element : document.elements) {
        // The switch has no default, so a kind without a case here would add no line, and a row
        // would fail by a missing line and not by a wrong one.
        switch (element.kind()) {
        case Element::Kind::heading: {
            const Heading &h = *element.heading();
            lines << QStringLiteral("h%1 @%2 m%3 t%4")
                         .arg(h.level)
                         .arg(rangeText(h.range), rangeText(h.markerRange), rangeText(h.textRange));
            break;
        }
        case Element::Kind::strong:
        case Element::Kind::emphasis:
        case Element::Kind::strikethrough:
        case Element::Kind::code:
        case Element::Kind::listMarker: {
            // The table is indexed by the numeric value of the kind, so it depends on the enum's
            // order: strong must be 1 and listMarker 5. Slot 0 belongs to headings, which have a
            // case of their own. Whoever adds or moves a kind must change this table with it.
            static const char *names[] = {"", "strong", "emphasis", "strike", "code", "marker"};
            lines << QStringLiteral("%1 @%2")
                         .arg(QLatin1String(names[int(element.kind())]), rangeText(element.span()->range));
            break;
        }
        case Element::Kind::cardLink: {
            const CardLink &l = *element.cardLink();
            QString line = QStringLiteral("link \"%1\"").arg(l.target);
            // An absent label prints nothing while an empty one prints label="", so the rows can
            // tell the two apart. Each piece has its placeholders filled before it is appended, so
            // a percent sign in the target is not taken for a placeholder of a later piece.
            if (l.label)
                line += QStringLiteral(" label=\"%1\"").arg(*l.label);
            line += QStringLiteral(" @%1 t%2").arg(rangeText(l.range), rangeText(l.targetRange));
            // The label's range is printed by its own test, not together with the label text, so a
            // parse that set one without the other would show up as a difference.
            if (l.labelRange)
                line += QStringLiteral(" l%1").arg(rangeText(*l.labelRange));
            lines << line + QStringLiteral(" #%1").arg(l.occurrence);
            break;
        }
        case Element::Kind::citation: {
            const Citation &c = *element.citation();
            QString line = QStringLiteral("cite \"%1\"").arg(c.key);
            // As with link labels, a missing locator prints nothing, so "[@k,]" and "[@k]" both
            // give a line without loc=.
            if (c.locator)
                line += QStringLiteral(" loc=\"%1\"").arg(*c.locator);
            lines << line
                    + QStringLiteral(" @%1 k%2 #%3").arg(rangeText(c.range), rangeText(c.keyRange)).arg(c.occurrence);
            break;
        }
        case Element::Kind::artifact: {
            const Artifact &a = *element.artifact();
            // An artifact of kind link starts with the word "link" just as a card link does; the
            // arrow before the destination is what tells the two lines apart.
            lines << QStringLiteral("%1 \"%2\" -> \"%3\" @%4 #%5")
                         .arg(rawValue(a.kind), a.label, a.destination, rangeText(a.range))
                         .arg(a.occurrence);
            break;
        }
        }
    }
    return lines;
}

// The elements as visited one at a time, without a list of them all.
QList<Element> visitedElements(const QString &body)
{
    QList<Element> elements;
    // The callback keeps a copy of each element in the order of the visits, so comparing this list
    // with the elements of parse() checks the visiting order too.
    forEachElement(body, [&elements](const Element &element) { elements.append(element); });
    return elements;
}

// The reference elements of a parse, and the located references as elements.
QList<Element> referenceElements(const Document &document)
{
    QList<Element> elements;
    for (const Element &element : document.elements) {
        // The accessors give null for an element of another kind, so this keeps the three
        // reference kinds and drops headings, highlights and list markers without changing the
        // order.
        if (element.cardLink() || element.citation() || element.artifact())
            elements.append(element);
    }
    return elements;
}

QList<Element> locatedElements(const QString &body)
{
    // The three lists are joined as card links, citations, artifacts, because that is the order in
    // which parse() groups its reference elements. With another order the comparison in
    // patternPasses() would fail even if each reference were right.
    const LocatedReferences located = parseLocatedReferences(body);
    QList<Element> elements;
    for (const CardLink &link : located.cardLinks)
        elements.append(Element(link));
    for (const Citation &citation : located.citations)
        elements.append(Element(citation));
    for (const Artifact &artifact : located.artifacts)
        elements.append(Element(artifact));
    return elements;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test: it is
// called before the slot of the same name and fills the table from which that slot fetches one row
// per run.
class BodyParserTest : public QObject {
    Q_OBJECT

private slots:
    void markdownElements_data();
    void markdownElements();
    void patternPasses_data();
    void patternPasses();
    void tablesAfterParagraphs_data();
    void tablesAfterParagraphs();
    void referencesFollowTheMatches();
    void longBodyReferencesShareEqualTexts();
    void rangeMapping();
    void rangeMappingOverWideCharacters_data();
    void rangeMappingOverWideCharacters();
    void substringForRange();
    void parsesOnManyThreadsAlike();
};

// Rows for what the Markdown tree yields: headings, strong, emphasis, code spans and list markers.
// In a heading line, @ is the whole heading, m the marker and t the text. The expected lines must
// stand in the parser's order, which goes by kind first.
void BodyParserTest::markdownElements_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty body") << QString() << QStringList();
    // The marker is the two number signs at 0 and 1, the blank at 2 belongs to neither part, and
    // the text runs from 3 to 7.
    QTest::newRow("atx heading") << QStringLiteral("## Title")
                                 << QStringList{QStringLiteral("h2 @0+8 m0+2 t3+5")};
    // The three blanks after the marker are skipped, so the text starts at 4 and not right behind
    // the marker at 1.
    QTest::newRow("text starts past blanks") << QStringLiteral("#   Title")
                                             << QStringList{QStringLiteral("h1 @0+9 m0+1 t4+5")};
    // The marker rule applies to setext headings too: their first character.
    QTest::newRow("setext heading") << QStringLiteral("Title\n=====")
                                    << QStringList{QStringLiteral("h1 @0+11 m0+1 t1+10")};
    // Offsets count from the start of the body, not of the quote's content, so the heading begins
    // at 2, behind the "> ".
    QTest::newRow("heading in block quote") << QStringLiteral("> ## H")
                                            << QStringList{QStringLiteral("h2 @2+4 m2+2 t5+1")};
    // The node spans 2 to 9 with its asterisks, but the range is that of the text inside: start 4,
    // length 4.
    QTest::newRow("strong covers the word") << QStringLiteral("a **word** b")
                                            << QStringList{QStringLiteral("strong @4+4")};
    // The emphasis' plain text "a b c" is not in the source: its whole range.
    QTest::newRow("nested strong in emphasis")
        << QStringLiteral("*a **b** c*")
        << QStringList{QStringLiteral("strong @5+1"), QStringLiteral("emphasis @0+11")};
    // Both nodes are emphasis, so grouping by kind does not order them and the outer one, which
    // starts first, comes first. Its plain text "a b" is not in the source, so it keeps its whole
    // node, 0+7.
    QTest::newRow("nested emphasis outer first")
        << QStringLiteral("_a *b*_")
        << QStringList{QStringLiteral("emphasis @0+7"), QStringLiteral("emphasis @4+1")};
    // The node's plain text is "a*b" but the source reads "a\*b", so the text is not found and the
    // range is the whole node with its asterisks, eight units.
    QTest::newRow("escape falls back to whole node") << QStringLiteral("**a\\*b**")
                                                     << QStringList{QStringLiteral("strong @0+8")};
    QTest::newRow("inline code") << QStringLiteral("`x`") << QStringList{QStringLiteral("code @1+1")};
    // Markdown strips one blank on each side inside the backticks, so the code starts at 3, behind
    // two backticks and a blank, and its single inner backtick counts as content.
    QTest::newRow("double-backtick code") << QStringLiteral("`` a`b ``")
                                          << QStringList{QStringLiteral("code @3+3")};
    // U+FEFF is a zero-width no-break space inside a text, part of the code
    // or the emphasis it starts.
    QTest::newRow("code and emphasis starting with U+FEFF")
        << QStringLiteral("`\uFEFFx` ` \uFEFF ` *\uFEFFy*")
        << QStringList{QStringLiteral("emphasis @12+2"), QStringLiteral("code @1+2"), QStringLiteral("code @7+1")};
    // A fenced block is a block of its own and not inline code, so it gives no code element.
    QTest::newRow("fenced code is no code span") << QStringLiteral("```\nx\n```") << QStringList();
    // The marker range starts at the beginning of the line and takes in the indentation and the
    // blank after the dash: two blanks, a dash and a blank make 0+4.
    QTest::newRow("indented bullet") << QStringLiteral("  - word")
                                     << QStringList{QStringLiteral("marker @0+4")};
    // The number's digits, its delimiter and the blank after it all belong to the marker, so "1) "
    // gives three units and "10. " gives four.
    QTest::newRow("ordered items")
        << QStringLiteral("1) one\n10. ten")
        << QStringList{QStringLiteral("marker @0+3"), QStringLiteral("marker @7+4")};
    QTest::newRow("two-digit ordered item") << QStringLiteral("10. ten")
                                            << QStringList{QStringLiteral("marker @0+4")};
    // cmark ends an item before a blank line at column 0 of the next line.
    QTest::newRow("loose list items")
        << QStringLiteral("- a\n\n- b\n")
        << QStringList{QStringLiteral("marker @0+2"), QStringLiteral("marker @5+2")};
    // Task items have their own type name but are list items.
    QTest::newRow("task list item") << QStringLiteral("- [ ] task\n- [x] done")
                                    << QStringList{QStringLiteral("marker @0+2"), QStringLiteral("marker @11+2")};
    // The tab after the bullet counts as one unit, however wide it would be shown.
    QTest::newRow("tab after bullet") << QStringLiteral("*\tword")
                                      << QStringList{QStringLiteral("marker @0+2")};
    QTest::newRow("item in block quote has no marker") << QStringLiteral("> - a") << QStringList();
    QTest::newRow("emphasis in list item")
        << QStringLiteral("- *a*")
        << QStringList{QStringLiteral("emphasis @3+1"), QStringLiteral("marker @0+2")};
    QTest::newRow("strong in table cell")
        << QStringLiteral("| a | **b** |\n|---|---|\n| 1 | 2 |")
        << QStringList{QStringLiteral("strong @8+1")};
    // Grouped by kind, not sorted by position.
    QTest::newRow("heading after strong comes first")
        << QStringLiteral("**b**\n\n# H")
        << QStringList{QStringLiteral("h1 @7+3 m7+1 t9+1"), QStringLiteral("strong @2+1")};
    // Columns in the tree count UTF-8 bytes, ranges count UTF-16 units. The accented letter takes
    // two bytes but one unit, the emoji four bytes but two units, so the "b" at byte 10 must come
    // out at unit 7.
    QTest::newRow("UTF-16 offsets after non-ASCII")
        << QStringLiteral("\u00E9 \U0001F600 **b** `c`")
        << QStringList{QStringLiteral("strong @7+1"), QStringLiteral("code @12+1")};
    // Both characters of the line end count: "a" at 0, the line end at 1 and 2, the asterisks at 3
    // and 4, the text at 5.
    QTest::newRow("CR LF line ends") << QStringLiteral("a\r\n**b**")
                                     << QStringList{QStringLiteral("strong @5+1")};
    // The strong node would end inside "*" + combining acute: no place.
    QTest::newRow("end inside a character") << QStringLiteral("**e**\u0301 x") << QStringList();
    // U+0600 joins the character after it into one.
    QTest::newRow("start inside a character") << QStringLiteral("\u0600**x**") << QStringList();
    // In contrast to the two rows above, the flag is complete with its second half and does not
    // join the next character, so the strong text has a valid place. The flag takes four units and
    // the asterisks two, which puts it at 6.
    QTest::newRow("after a flag pair") << QStringLiteral("\U0001F1E9\U0001F1EA**x**")
                                       << QStringList{QStringLiteral("strong @6+1")};
    // Not valid UTF-16: the expressions must check the text themselves.
    QTest::newRow("lone surrogate") << QString(QChar(char16_t(0xD800))) + QStringLiteral(" **b** [[4a]]")
                                    << QStringList{QStringLiteral("strong @4+1"), QStringLiteral("link \"4a\" @8+6 t10+2 #0")};
}

void BodyParserTest::markdownElements()
{
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    const Document document = parse(body);
    QCOMPARE(dump(document).join(u'\n'), expected.join(u'\n'));
    // The document must keep the body as it was given, line ends and lone surrogates included,
    // because all ranges refer to it.
    QCOMPARE(document.source, body);
    QVERIFY(visitedElements(body) == document.elements);
}

// Rows for strikethrough, card links, citations and artifacts, and for which of them gives way
// when two overlap. In the expected lines t is a link's target range, l its label range, k a
// citation's key range, and # the number of the reference within its kind.
void BodyParserTest::patternPasses_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");

    // The range leaves out the two tildes on each side: they stand at 2 and 3, so the words start
    // at 4.
    QTest::newRow("strikethrough covers the words") << QStringLiteral("x ~~two words~~")
                                                    << QStringList{QStringLiteral("strike @4+9")};
    QTest::newRow("strikethrough across a line break") << QStringLiteral("~~a\nb~~")
                                                       << QStringList{QStringLiteral("strike @2+3")};
    QTest::newRow("no strikethrough across a paragraph") << QStringLiteral("~~a\n\nb~~") << QStringList();
    // A line that holds just a blank and a tab ends the paragraph like an empty one, also with CR
    // LF line ends.
    QTest::newRow("blank line of spaces breaks too") << QStringLiteral("~~a\r\n \t\r\nb~~") << QStringList();
    // A strikethrough that meets a code span is dropped, whether it surrounds the code as here or
    // lies within it as in the next row. What stays is the code element.
    QTest::newRow("strikethrough around code")
        << QStringLiteral("~~`x`~~") << QStringList{QStringLiteral("code @3+1")};
    QTest::newRow("tildes inside code") << QStringLiteral("`~~a~~`")
                                        << QStringList{QStringLiteral("code @1+5")};
    QTest::newRow("card link in code") << QStringLiteral("`[[4a]]`")
                                       << QStringList{QStringLiteral("code @1+6")};
    // Inline code shields a card link, as in the row above, but a fenced block does not: its link
    // is found and numbered like others.
    QTest::newRow("card link in fenced code")
        << QStringLiteral("```\n[[4a]]\n```") << QStringList{QStringLiteral("link \"4a\" @4+6 t6+2 #0")};
    // The references of a body without a backtick are found without a
    // Markdown tree: nothing else in it can shield them.
    QTest::newRow("card link in code fenced with tildes")
        << QStringLiteral("~~~\n[[4a]]\n~~~")
        << QStringList{QStringLiteral("strike @2+9"), QStringLiteral("link \"4a\" @4+6 t6+2 #0")};
    QTest::newRow("backtick written as an entity opens no code")
        << QStringLiteral("&#96;[[4a]]&#96;") << QStringList{QStringLiteral("link \"4a\" @5+6 t7+2 #0")};
    // Numbers are given in order of appearance within a kind, not per key: the second citation of
    // "k" is #1. The emphasis elements come before all references, although the first link stands
    // earlier in the text.
    QTest::newRow("one paragraph of lines with links, citations and emphasis")
        << QStringLiteral("a [[4a]] [@k, p. 1] *e*\nb [[4b]] [@k] *e*")
        << QStringList{QStringLiteral("emphasis @21+1"), QStringLiteral("emphasis @39+1"),
                       QStringLiteral("link \"4a\" @2+6 t4+2 #0"), QStringLiteral("link \"4b\" @26+6 t28+2 #1"),
                       QStringLiteral("cite \"k\" loc=\"p. 1\" @9+10 k11+1 #0"), QStringLiteral("cite \"k\" @33+4 k35+1 #1")};
    QTest::newRow("card link") << QStringLiteral("[[4a]]") << QStringList{QStringLiteral("link \"4a\" @0+6 t2+2 #0")};
    // Target and label are trimmed, and their ranges shrink with them: the target is 3+2 and the
    // label 8+7, without the blanks around the bar and inside the brackets. The range of the whole
    // link keeps its 18 units.
    QTest::newRow("padded card link with label")
        << QStringLiteral("[[ 4a | A title ]]")
        << QStringList{QStringLiteral("link \"4a\" label=\"A title\" @0+18 t3+2 l8+7 #0")};
    // The label trims to an empty text, but its range does not become empty: 5+1 is the blank
    // itself.
    QTest::newRow("label of blanks is empty, not absent")
        << QStringLiteral("[[4a| ]]") << QStringList{QStringLiteral("link \"4a\" label=\"\" @0+8 t2+2 l5+1 #0")};
    // The first bar separates target and label; a later one is ordinary label text.
    QTest::newRow("label keeps further bars")
        << QStringLiteral("[[4a|x|y]]") << QStringList{QStringLiteral("link \"4a\" label=\"x|y\" @0+10 t2+2 l5+3 #0")};
    // With nothing after the bar the whole text is no card link, rather than a link without a
    // label.
    QTest::newRow("bar before brackets matches nothing") << QStringLiteral("[[4a|]]") << QStringList();
    QTest::newRow("blank target") << QStringLiteral("[[ ]]") << QStringList();
    // The prefix is recognised in either case, and such a link is dropped altogether: it gives
    // neither a card link nor a citation.
    QTest::newRow("bib links yield nothing") << QStringLiteral("[[bib:smith]] [[BIB:x]]") << QStringList();
    // PCRE2 would count U+180E as white space; the pattern follows ICU.
    QTest::newRow("U+180E stays in the target")
        << QStringLiteral("[[4a\u180E]]") << QStringList{QStringLiteral("link \"4a\u180E\" @0+7 t2+3 #0")};
    // The exclamation mark is part of an image's range, so it starts at 0 and not at the bracket.
    QTest::newRow("image with empty label") << QStringLiteral("![](a.png)")
                                            << QStringList{QStringLiteral("image \"\" -> \"a.png\" @0+10 #0")};
    // The destination loses its outer blanks while the label " A " is kept as written, unlike the
    // label of a card link.
    QTest::newRow("link destination trimmed, label kept")
        << QStringLiteral("[ A ]( x.pdf )") << QStringList{QStringLiteral("link \" A \" -> \"x.pdf\" @0+14 #0")};
    QTest::newRow("blank destination") << QStringLiteral("[x](   )") << QStringList();
    QTest::newRow("title becomes part of the destination")
        << QStringLiteral("[x](a.png \"T\")") << QStringList{QStringLiteral("link \"x\" -> \"a.png \"T\"\" @0+14 #0")};
    // A citation inside an artifact's destination is part of that destination and is not counted a
    // second time. The next row shows the same for a card link.
    QTest::newRow("citation as destination")
        << QStringLiteral("[see]([@smith2020])")
        << QStringList{QStringLiteral("link \"see\" -> \"[@smith2020]\" @0+19 #0")};
    QTest::newRow("card link as destination")
        << QStringLiteral("[x]([[4a]])") << QStringList{QStringLiteral("link \"x\" -> \"[[4a]]\" @0+11 #0")};
    // Here the card link wins: its closing brackets followed by "(x)" do not turn the inner "[4a]"
    // into an artifact's label.
    QTest::newRow("card link as label makes no artifact")
        << QStringLiteral("[[4a]](x)") << QStringList{QStringLiteral("link \"4a\" @0+6 t2+2 #0")};
    // A card link hides an artifact but not a citation, so one text gives two elements with
    // overlapping ranges: the link 0+14 and, one bracket further in, the citation 1+12 with its
    // key at 3.
    QTest::newRow("card links do not shield citations")
        << QStringLiteral("[[@smith2020]]")
        << QStringList{QStringLiteral("link \"@smith2020\" @0+14 t2+10 #0"),
                       QStringLiteral("cite \"smith2020\" @1+12 k3+9 #0")};
    QTest::newRow("locator after comma") << QStringLiteral("[@smith2020, p. 12]")
                                         << QStringList{QStringLiteral("cite \"smith2020\" loc=\"p. 12\" @0+19 k2+9 #0")};
    // A comma with nothing after it leaves the locator absent, not empty, in contrast to a card
    // link's blank label.
    QTest::newRow("bare comma") << QStringLiteral("[@smith2020,]")
                                << QStringList{QStringLiteral("cite \"smith2020\" @0+13 k2+9 #0")};
    // A blank alone is enough to separate the locator from the key; the comma is optional.
    QTest::newRow("word after key") << QStringLiteral("[@smith2020 chap]")
                                    << QStringList{QStringLiteral("cite \"smith2020\" loc=\"chap\" @0+17 k2+9 #0")};
    QTest::newRow("key characters") << QStringLiteral("[@a_b:c#d.e-f]")
                                    << QStringList{QStringLiteral("cite \"a_b:c#d.e-f\" @0+14 k2+11 #0")};
    // Artifacts need a destination in parentheses right after the label, so links resolved through
    // a definition and bare addresses in angle brackets are passed over.
    QTest::newRow("reference-style link and autolink")
        << QStringLiteral("[a][1] <http://x.org>\n\n[1]: http://x.org") << QStringList();
    // Three links are numbered 0 to 2; the citation between them counts alone.
    QTest::newRow("occurrences per kind")
        << QStringLiteral("[[1]] [@k] [[1]] [[3]] ![](a.png) ![](a.png)")
        << QStringList{QStringLiteral("link \"1\" @0+5 t2+1 #0"), QStringLiteral("link \"1\" @11+5 t13+1 #1"),
                       QStringLiteral("link \"3\" @17+5 t19+1 #2"), QStringLiteral("cite \"k\" @6+4 k8+1 #0"),
                       QStringLiteral("image \"\" -> \"a.png\" @23+10 #0"),
                       QStringLiteral("image \"\" -> \"a.png\" @34+10 #1")};
    // Later lines of a paragraph start past their indentation or, lazily,
    // without the quote's marker: code spans stay on their own text.
    QTest::newRow("card link beside code on an indented line")
        << QStringLiteral("a\n   x [[4b]] `[[4a]]`")
        << QStringList{QStringLiteral("code @15+6"), QStringLiteral("link \"4b\" @7+6 t9+2 #0")};
    // The second line continues the quote without its own marker, so the code starts at 7 counted
    // from the body's start. A span shifted by an assumed marker would no longer cover the link
    // and would let it through.
    QTest::newRow("card link in code on a lazy quote line")
        << QStringLiteral("> a\nx `[[4a]]`") << QStringList{QStringLiteral("code @7+6")};
    // A table cell's content is read without the backslashes of its "\|".
    QTest::newRow("card link before code after escaped bars in a table cell")
        << QStringLiteral("| a |\n|---|\n| \\|\\| [[4b]]`x` |")
        << QStringList{QStringLiteral("code @26+1"), QStringLiteral("link \"4b\" @19+6 t21+2 #0")};
    // A backtick run left unmatched at a line's end is text that the
    // Markdown library places just past the run, on its line end.
    QTest::newRow("card link in code below a backtick run left open")
        << QStringLiteral("a ``\nx\n`[[4a]]`\n[[4b]]")
        << QStringList{QStringLiteral("code @8+6"), QStringLiteral("link \"4b\" @16+6 t18+2 #0")};
    // The Markdown library reads a NUL as three bytes.
    QTest::newRow("card link in code after a NUL")
        << QString(QChar(0)) + QStringLiteral(" `[[4a]]`") << QStringList{QStringLiteral("code @3+6")};
    QTest::newRow("surrogate pairs before a card link")
        << QStringLiteral("\U0001F600\U0001F600 [[4a]]") << QStringList{QStringLiteral("link \"4a\" @5+6 t7+2 #0")};
}

// The table is compared with the full parse, and the three other ways to read the body are
// compared with that parse. A new row therefore checks them all.
void BodyParserTest::patternPasses()
{
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    const Document document = parse(body);
    QCOMPARE(dump(document).join(u'\n'), expected.join(u'\n'));
    // The references-only parse skips the highlights but finds the same.
    QCOMPARE(parseReferences(body), document.references);
    // So does the visit that hands over card links and citations as found.
    QVERIFY(visitedElements(body) == document.elements);
    // And the references with their ranges, which the exports write at.
    QVERIFY(locatedElements(body) == referenceElements(document));
}

// A header row right below a paragraph's lines takes them apart: the lines
// above it become a paragraph of their own, before the table.
void BodyParserTest::tablesAfterParagraphs_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("expected");

    // The links stand in an earlier paragraph, and the code spans on the two lines directly above
    // the header row. Both spans must keep their own offsets, 37 and 53, once the table has taken
    // the last line out of the paragraph.
    QTest::newRow("links and code above the header row")
        << QStringLiteral("See [[1]] and [[1a]] here.\n\nLook at `this` and\nthat `code` too\n"
                          "| a | b |\n|---|---|\n| c | d |")
        << QStringList{QStringLiteral("code @37+4"), QStringLiteral("code @53+4"),
                       QStringLiteral("link \"1\" @4+5 t6+1 #0"), QStringLiteral("link \"1a\" @14+6 t16+2 #1")};
    // If the code span were lost or shifted when the paragraph is split, the link at 6 would be
    // reported; the expected list holds the code alone.
    QTest::newRow("code span above the header row shields its link")
        << QStringLiteral("Text `[[9]]` more\n| a | b |\n|---|---|\n| c | d |")
        << QStringList{QStringLiteral("code @6+5")};
    QTest::newRow("escaped bar in a code span above the header row")
        << QStringLiteral("`a\\|b` [[2]] *e*\n| a |\n|---|")
        << QStringList{QStringLiteral("emphasis @14+1"), QStringLiteral("code @1+4"),
                       QStringLiteral("link \"2\" @7+5 t9+1 #0")};
    // A code span shields its link inside a header cell just as in a paragraph, so "[[3]]" is
    // found and "[[4]]" is not.
    QTest::newRow("code span in the header row")
        << QStringLiteral("x [[3]]\n| `[[4]]` | *e* |\n|---|---|")
        << QStringList{QStringLiteral("emphasis @21+1"), QStringLiteral("code @11+5"),
                       QStringLiteral("link \"3\" @2+5 t4+1 #0")};
    // Shielded links are not numbered: "[[4]]" is the second link in the text but the first one
    // found, hence #0. Each line's "> " counts in the offsets.
    QTest::newRow("block quote")
        << QStringLiteral("> x `[[3]]`\n> *e* [[4]]\n> | `[[5]]` |\n> |---|")
        << QStringList{QStringLiteral("emphasis @15+1"), QStringLiteral("code @5+5"), QStringLiteral("code @29+5"),
                       QStringLiteral("link \"4\" @18+5 t20+1 #0")};
    // The list marker comes after both code spans although it stands first in the text, because
    // elements are grouped by kind.
    QTest::newRow("list item")
        << QStringLiteral("- a\n  `b` [[1]]\n  | `[[2]]` |\n  |---|")
        << QStringList{QStringLiteral("code @7+1"), QStringLiteral("code @21+5"), QStringLiteral("marker @0+2"),
                       QStringLiteral("link \"1\" @10+5 t12+1 #0")};
    QTest::newRow("CR LF line ends")
        << QStringLiteral("a\r\n`[[6]]` [[7]]\r\n| `[[8]]` |\r\n|---|")
        << QStringList{QStringLiteral("code @4+5"), QStringLiteral("code @21+5"),
                       QStringLiteral("link \"7\" @11+5 t13+1 #0")};
}

// Compares the full parse with the row; the visitor and the references-only parses are not run on
// these bodies.
void BodyParserTest::tablesAfterParagraphs()
{
    QFETCH(QString, body);
    QFETCH(QStringList, expected);
    const Document document = parse(body);
    QCOMPARE(dump(document).join(u'\n'), expected.join(u'\n'));
}

// Checks the reference records themselves, which carry the raw source text and a number instead of
// ranges, and that the three parse functions build them alike.
void BodyParserTest::referencesFollowTheMatches()
{
    const Document document = parse(QStringLiteral(
        "See [[4a | Trees]] and [@smith2020, p. 3].\n\n![Plot](images/plot%201.png) [[4a]] [web](https://x.org)"));
    CardReferences expected;
    // Target and label are trimmed, but the raw text keeps the blanks around the bar exactly as
    // written.
    expected.cardLinks = {
        {QStringLiteral("4a"), QStringLiteral("Trees"), QStringLiteral("[[4a | Trees]]"), 0},
        {QStringLiteral("4a"), std::nullopt, QStringLiteral("[[4a]]"), 1},
    };
    expected.citationReferences = {
        {QStringLiteral("smith2020"), QStringLiteral("p. 3"), QStringLiteral("[@smith2020, p. 3]"), 0},
    };
    // Images and links share one numbering, so the web link is 1 behind the image's 0. The
    // destination stays percent-encoded as in the source.
    expected.artifactReferences = {
        {ArtifactReference::Kind::image, QStringLiteral("Plot"), QStringLiteral("images/plot%201.png"),
         QStringLiteral("![Plot](images/plot%201.png)"), 0},
        {ArtifactReference::Kind::link, QStringLiteral("web"), QStringLiteral("https://x.org"),
         QStringLiteral("[web](https://x.org)"), 1},
    };
    QCOMPARE(document.references, expected);
    QCOMPARE(parseReferences(document.source), expected);
    QCOMPARE(parseArtifactReferences(document.source), expected.artifactReferences);
    QCOMPARE(parse(QStringLiteral("# Just a heading")).references, CardReferences::empty);
    // Code spans still shield artifacts when only those are looked for.
    const QString shielded = QStringLiteral("`![a](a.png)` ![b](b.png) [[c]]");
    // The artifact in the code span is dropped and the one outside it stays, so a single reference
    // is left.
    QCOMPARE(parseArtifactReferences(shielded).size(), 1);
    QCOMPARE(parseArtifactReferences(shielded), parseReferences(shielded).artifactReferences);
}

void BodyParserTest::longBodyReferencesShareEqualTexts()
{
    // Equal texts of a long body's references are one string, and each
    // reference still says what its own text says.
    const QString paragraph = QStringLiteral(
        "See [[4a | Trees]], [[4a]] and [@smith2020, p. 3]; [web](https://x.org) ![Plot](p.png).\n\n");
    QString body;
    // The loop stops at the first size that reaches the threshold, so the body is long enough for
    // sharing however that constant is set. The fixed text added afterwards makes it longer still.
    while (body.size() < LongCardBody::repeatedTextsSharedLength)
        body += paragraph;
    // A target that occurs once shows that sharing does not replace a text by a different one.
    body += QStringLiteral("Last [[7c]].");
    const CardReferences references = parseReferences(body);
    // The bare link stands once in each paragraph, and "[[4a | Trees]]" does not match the
    // searched text, so this counts the paragraphs.
    const qsizetype paragraphs = body.count(QStringLiteral("[[4a]]"));
    QCOMPARE(references.cardLinks.size(), 2 * paragraphs + 1);
    QCOMPARE(references.citationReferences.size(), paragraphs);
    QCOMPARE(references.artifactReferences.size(), 2 * paragraphs);

    const CardLinkReference &firstLabelled = references.cardLinks.at(0);
    // With p paragraphs there are 2p + 1 card links, the last being "[[7c]]" at index 2p. The last
    // paragraph's labelled link is therefore at 2p - 2; for p = 3 that is index 4 of 0 to 6.
    const CardLinkReference &lastLabelled = references.cardLinks.at(2 * paragraphs - 2);
    QCOMPARE(lastLabelled, (CardLinkReference{QStringLiteral("4a"), QStringLiteral("Trees"),
                               QStringLiteral("[[4a | Trees]]"), int(2 * paragraphs - 2)}));
    // Comparing constData() compares the addresses of the character buffers, not the characters:
    // two separate strings with equal text would fail here.
    QCOMPARE(lastLabelled.targetZettelID.constData(), firstLabelled.targetZettelID.constData());
    QCOMPARE(lastLabelled.rawText.constData(), firstLabelled.rawText.constData());
    QCOMPARE(lastLabelled.label->constData(), firstLabelled.label->constData());
    // The bare link names the same target with the same string.
    QCOMPARE(references.cardLinks.at(1).targetZettelID.constData(), firstLabelled.targetZettelID.constData());
    QCOMPARE(references.cardLinks.constLast().targetZettelID, QStringLiteral("7c"));

    const CitationReference &firstCitation = references.citationReferences.constFirst();
    const CitationReference &lastCitation = references.citationReferences.constLast();
    QCOMPARE(lastCitation, (CitationReference{QStringLiteral("smith2020"), QStringLiteral("p. 3"),
                               QStringLiteral("[@smith2020, p. 3]"), int(paragraphs - 1)}));
    QCOMPARE(lastCitation.key.constData(), firstCitation.key.constData());
    QCOMPARE(lastCitation.locator->constData(), firstCitation.locator->constData());

    // Each paragraph gives the web link first and the image second, so the first image is at index
    // 1 and the last artifact is an image.
    const ArtifactReference &firstImage = references.artifactReferences.at(1);
    const ArtifactReference &lastImage = references.artifactReferences.constLast();
    QCOMPARE(lastImage.kind, ArtifactReference::Kind::image);
    QCOMPARE(lastImage.destination, QStringLiteral("p.png"));
    QCOMPARE(lastImage.destination.constData(), firstImage.destination.constData());
    QCOMPARE(lastImage.rawText.constData(), firstImage.rawText.constData());

    // The same references as the whole parse finds, string for string.
    QCOMPARE(parse(body).references, references);
}

void BodyParserTest::rangeMapping()
{
    // Bytes: "a" 0, "é" 1–2, "\n" 3; line 2 starts at 4: "\r" 4, "x" 5,
    // "\n" 6; line 3 starts at 7 (empty, end of text).
    const MarkdownSourceRangeMapper mapper(QStringLiteral("a\u00E9\n\rx\n"));
    // A line starts after a line feed. The lone CR at byte 4 opens no line, and the final line
    // feed opens an empty third line at byte 7, the end of the text.
    QCOMPARE(mapper.lineStartUTF8Offsets(), (QList<qsizetype>{0, 4, 7}));
    struct Case {
        int line, column;
        std::optional<qsizetype> offset;
    };
    const Case cases[] = {
        {1, 1, 0}, {1, 2, 1}, {1, 3, std::nullopt} /* inside "é" */, {1, 4, 2},
        {2, 1, 3}, {2, 2, 4} /* a lone CR starts no line */, {3, 1, 6},
        {3, 2, std::nullopt} /* past the end */, {0, 1, std::nullopt}, {4, 1, std::nullopt},
        {1, 0, std::nullopt}, {2, -5, std::nullopt},
    };
    for (const Case &c : cases)
        QCOMPARE(mapper.offset({c.line, c.column}), c.offset);
    // The end position is exclusive: the start maps to unit 1 and the end to unit 3, which gives
    // the length 2. If either position has no offset, as in the last check, there is no range at
    // all.
    QCOMPARE(mapper.map({{1, 2}, {2, 1}}), (std::optional<TextRange>(TextRange{1, 2})));
    QCOMPARE(mapper.map({{2, 1}, {1, 2}}), std::optional<TextRange>()); // end before start
    QCOMPARE(mapper.map({{1, 3}, {2, 1}}), std::optional<TextRange>());
}

// Runs the same walk with both constructors: one mapper encodes the text itself, the other is
// given the UTF-8 bytes.
void BodyParserTest::rangeMappingOverWideCharacters_data()
{
    QTest::addColumn<bool>("fromOwnUTF8");
    QTest::newRow("encoded") << false;
    QTest::newRow("own UTF-8") << true;
}

void BodyParserTest::rangeMappingOverWideCharacters()
{
    // Characters of two, three and four UTF-8 bytes, alone and in runs, one
    // kind after another and between ASCII: every byte of a line maps to
    // where a plain walk over the characters puts it, and none inside one.
    // The same from the text's own UTF-8 (as a card file gives it), where
    // places are found only as far as asked: asked from the end first too.
    const QString text = QStringLiteral("a\u00E9\u20AC\U0001F600x\u65E5\u672C\u8A9E\u00DF\u00DF!\n\U0001F600\U0001F600\u00E9");
    const QByteArray utf8 = text.toUtf8();
    QFETCH(bool, fromOwnUTF8);
    const MarkdownSourceRangeMapper mapper = fromOwnUTF8 ? MarkdownSourceRangeMapper(text, utf8)
                                                         : MarkdownSourceRangeMapper(text);
    QCOMPARE(mapper.utf8().toByteArray(), utf8);
    if (fromOwnUTF8)
        QCOMPARE(mapper.offset({2, 11}), std::optional<qsizetype>(text.size()));
    int line = 1;
    int column = 1;
    // The index also takes the value text.size(), since the end of the text is a valid position.
    // The break then keeps the code below from reading a character that is not there.
    for (qsizetype index = 0; index <= text.size();) {
        QCOMPARE(mapper.offset({line, column}), std::optional<qsizetype>(index));
        if (index == text.size())
            break;
        // The text is well formed, so a high surrogate is followed by its low half and reading at
        // index + 1 stays within the text.
        const char32_t c = text.at(index).isHighSurrogate() ? QChar::surrogateToUcs4(text.at(index), text.at(index + 1))
                                                            : char32_t(text.at(index).unicode());
        const int bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // A column that points into the middle of a character has no offset; for the four-byte
        // emoji that makes three such columns.
        for (int inside = 1; inside < bytes; ++inside)
            QCOMPARE(mapper.offset({line, column + inside}), std::optional<qsizetype>());
        // The index moves in UTF-16 units and the column in bytes: an emoji advances them by 2 and
        // by 4.
        index += c < 0x10000 ? 1 : 2;
        if (c == U'\n') {
            ++line;
            column = 1;
        } else {
            column += bytes;
        }
    }
    QCOMPARE(mapper.offset({line, column + 1}), std::optional<qsizetype>());
    if (fromOwnUTF8)
        return;
    // A lone surrogate is read as U+FFFD, three bytes for one unit.
    const MarkdownSourceRangeMapper lone(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
    QVERIFY(lone.hasLoneSurrogate());
    // The "a" is column 1 and the replacement takes columns 2 to 4, so "b" is at column 5 while it
    // is unit 2 of the text. Column 3 lies inside the replacement and has no offset.
    QCOMPARE(lone.offset({1, 5}), std::optional<qsizetype>(2));
    QCOMPARE(lone.offset({1, 3}), std::optional<qsizetype>());
}

void BodyParserTest::substringForRange()
{
    const QString text = QStringLiteral("abc");
    // The name must be qualified: inside the class the test slot of the same name hides the free
    // function.
    QCOMPARE(sarvinel::substringForRange({1, 2}, text), QStringLiteral("bc"));
    // An empty range at the very end is within bounds. A null and an empty QString compare equal,
    // so these checks do not tell the two apart.
    QCOMPARE(sarvinel::substringForRange({3, 0}, text), QString());
    QCOMPARE(sarvinel::substringForRange({-1, 1}, text), QString());
    // A range that runs past the end gives an empty text and is not cut down to the "c" that is
    // there.
    QCOMPARE(sarvinel::substringForRange({2, 2}, text), QString());
    QCOMPARE(sarvinel::substringForRange({1, -1}, text), QString());
    QCOMPARE(sarvinel::substringForRange({TextRange::notFound, 0}, text), QString());
}

void BodyParserTest::parsesOnManyThreadsAlike()
{
    // cmark-gfm keeps process-wide parser state (strikethrough switches "~"
    // on and off for every parse that has it): bodies with and without "~",
    // parsed on several threads at once, must still give the same documents
    // as one thread alone.
    const QStringList bodies = {
        QStringLiteral("# T\n\n**a ~~b~~** | c\n\n| x | y |\n|---|---|\n| *1* | `2` |\n\n- [ ] [[4a]] [@k]\n"),
        QStringLiteral("~~gone~~ and ~one~ and `~~code~~`\n\n| ~~a~~ | b |\n|---|---|\n| c | ~~d~~ |\n"),
        QStringLiteral("*x* **y** `z` [[1]] ![i](p.png) [l](u)\n\n- [x] done\n1. item\n\n> quote *q*\n"),
        QStringLiteral("| a | b |\n|---|---|\n| `1` | **2** |\n\n# H\n\nText\u00E9 \u65E5\u672C *em*\n"),
    };
    // The expected documents are parsed here one after another, before any of the test's threads
    // starts, so they are the single-threaded results.
    QList<Document> references;
    for (const QString &body : bodies)
        references.append(parse(body));
    // The threads only count differences, and the test thread checks the sum: a QCOMPARE in the
    // lambda would return from the lambda alone and not end the test.
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. The other variables are captured by reference and outlive the threads, which are
        // joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                // Each thread starts at a different body, which makes parses with and without "~"
                // likely to run side by side. In 400 rounds a thread goes through the four bodies
                // 100 times.
                const qsizetype which = (i + t) % bodies.size();
                if (parse(bodies.at(which)) != references.at(which))
                    ++mismatches;
            }
        });
    }
    // All threads must be joined before the counter is read, and before the vector goes out of
    // scope: destroying a std::thread that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
    // The tree reads "~~b~~" as strikethrough: the strong text "a b" is not
    // in the source as written, so the strong span is the whole node.
    QVERIFY(dump(references.at(0)).contains(QStringLiteral("strong @5+11")));
}

// Runs the tests under a QCoreApplication, so no display is needed. The include below brings in
// the meta-object code, which the class needs because Q_OBJECT is used in a source file and not in
// a header.
QTEST_GUILESS_MAIN(BodyParserTest)
#include "tst_body_parser.moc"
