/*
 * Checks that parsing Markdown in segments gives the same result as parsing it in one piece.
 * Hand-written bodies are parsed at the default segment length and again with tiny segments, which
 * puts borders wherever the splitter allows them. Generated long bodies then compare text where
 * tables directly follow paragraphs with the same text where a blank line separates them. The
 * segment length is a setting shared by the parse calls and changed through a scoped object, so
 * the order of parsing and setting the length matters in each test.
 */
#include "model/MarkdownSegments.h"
#include "model/ZettelMarkdownProfile.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::ZettelMarkdownProfile;

namespace {

// Written as location+length, so 5+3 covers the positions 5 to 7.
QString rangeText(const TextRange &range)
{
    return QStringLiteral("%1+%2").arg(range.location).arg(range.length);
}

// One line per element: kind and ranges, enough to show where a segmented
// walk parts from the whole one.
QStringList describe(const Document &document)
{
    QStringList lines;
    for (const Element &element : document.elements) {
        // The kind stands first on each line, so an element without one of the details below still
        // shows up and keeps the lines in step.
        QString line = QString::number(int(element.kind()));
        if (const Heading *heading = element.heading())
            line += QStringLiteral(" h%1 %2 %3 %4")
                        .arg(heading->level)
                        .arg(rangeText(heading->range), rangeText(heading->markerRange),
                             rangeText(heading->textRange));
        else if (const InlineSpan *span = element.span())
            line += u' ' + rangeText(span->range);
        else if (const CardLink *link = element.cardLink())
            line += u' ' + rangeText(link->range);
        else if (const Citation *citation = element.citation())
            line += u' ' + rangeText(citation->range);
        else if (const Artifact *artifact = element.artifact())
            line += u' ' + rangeText(artifact->range);
        lines << line;
    }
    return lines;
}

// The visitor does nothing; only the returned number of segments is of interest. It depends on the
// segment length in force at the time of the call.
int segmentsWalked(const QString &body)
{
    return walkMarkdownInSegments(body.toUtf8(), [](const MarkdownTree::Node &) {});
}

// A long body of paragraphs that run straight into tables, with code
// fences, HTML blocks, lists and block quotes between them, and the same
// body with a blank line before every table's header row (in a quote, a
// quote line), which puts the lines above a header row into a paragraph of
// their own. References, some shielded by code spans, lie above, in and
// below the header rows.
struct TableBodies {
    QString tight;
    QString spaced;
};

// Adds whole blocks until the tight body has at least the given number of code units; its UTF-8
// form is never shorter than that. The same seed draws from the same random sequence again, so the
// seed printed by a failing check identifies the bodies.
TableBodies generatedTableBodies(quint32 seed, qsizetype minimumBytes)
{
    QRandomGenerator random(seed);
    const auto pick = [&random](const QStringList &choices) { return choices.at(random.bounded(int(choices.size()))); };
    const auto inlineText = [&] {
        QStringList words;
        // The upper bound is exclusive: three to eight words.
        const int count = random.bounded(3, 9);
        for (int i = 0; i < count; ++i)
            words << pick({QStringLiteral("word"), QStringLiteral("[[%1]]").arg(random.bounded(40)),
                           QStringLiteral("`[[%1]]`").arg(random.bounded(40)), QStringLiteral("[@k%1]").arg(random.bounded(9)),
                           QStringLiteral("`[@j]`"), QStringLiteral("`a\\|b [[7]]`"), QStringLiteral("*em*"),
                           QStringLiteral("**st**"), QStringLiteral("`c`"), QStringLiteral("[x](p.png)"),
                           QStringLiteral("`![i](q.png)`"), QStringLiteral("Ünï")});
        return words.join(u' ');
    };
    // The prefix goes before each row, so the table stays inside its container: two blanks for a
    // list item, "> " for a quote.
    const auto tableRows = [&](const QString &prefix) {
        QString rows = prefix + QStringLiteral("| %1 | b |\n").arg(pick({QStringLiteral("a"), QStringLiteral("`[[8]]`"),
                                                                          QStringLiteral("[[9]]")}));
        rows += prefix + QStringLiteral("|---|---|\n");
        // Draws 0, 1 or 2 body rows, so some tables consist of a header only.
        for (int row = random.bounded(3); row > 0; --row)
            rows += prefix + QStringLiteral("| %1 | `[[6]]` |\n").arg(inlineText());
        return rows;
    };

    TableBodies bodies;
    // Each text is generated once and appended to both bodies. Generating it separately for each
    // would draw different random words, and the bodies would no longer be comparable.
    const auto both = [&bodies](const QString &text) {
        bodies.tight += text;
        bodies.spaced += text;
    };
    while (bodies.tight.size() < minimumBytes) {
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            QString paragraph;
            for (int line = random.bounded(1, 4); line > 0; --line)
                paragraph += inlineText() + u'\n';
            both(paragraph);
            // The only difference between the bodies in this case: the blank line ends the
            // paragraph before the header row.
            bodies.spaced += u'\n';
            both(tableRows(QString()));
            break;
        }
        case 2:
            // Inside the fence the references and the table rows are code, and its blank lines are
            // no place to cut the text.
            both(QStringLiteral("```\n[[1]] `x`\n\n| a |\n|---|\n\n[[2]]\n```\n"));
            break;
        case 3:
            // The div block ends at the first blank line. The comment after it runs on through
            // blank lines until -->, so a segment must not begin inside it.
            both(QStringLiteral("<div>\n[[3]] `y`\n| a |\n|---|\n\n<!--\n\n[[4]]\n\n-->\n"));
            break;
        case 4:
            // The two blanks keep the second line and the table in the list item; the item after
            // the table ends it.
            both(QStringLiteral("- %1\n  %2\n").arg(inlineText(), inlineText()));
            bodies.spaced += u'\n';
            both(tableRows(QStringLiteral("  ")) + QStringLiteral("- %1\n").arg(inlineText()));
            break;
        case 5:
            both(QStringLiteral("> %1\n> %2\n").arg(inlineText(), inlineText()));
            // A line with only the quote mark is a blank line within the quote. A truly empty line
            // would end the quote and move the table into a new one.
            bodies.spaced += QStringLiteral(">\n");
            both(tableRows(QStringLiteral("> ")));
            break;
        }
        both(QStringLiteral("\n"));
    }
    return bodies;
}

// The text of every highlighted span in order: equal for two bodies when
// their spans cover the same text, wherever it lies.
QStringList spanTexts(const QString &body)
{
    QStringList texts;
    for (const Element &element : parse(body).elements) {
        if (const InlineSpan *span = element.span())
            texts << QString::number(int(element.kind())) + u' ' + body.mid(span->range.location, span->range.length);
    }
    return texts;
}

} // namespace

class MarkdownSegmentsTest : public QObject {
    Q_OBJECT

private slots:
    void segmentedWalkEqualsWholeWalk_data();
    void segmentedWalkEqualsWholeWalk();
    void shortTextIsOneSegment();
    void tablesAfterParagraphsAcrossSegmentBorders();
};

void MarkdownSegmentsTest::segmentedWalkEqualsWholeWalk_data()
{
    QTest::addColumn<QString>("body");
    // Whether the body is walked in more than one segment when every
    // segment may be as short as one byte.
    QTest::addColumn<bool>("splits");

    QTest::newRow("headings and inline spans")
        << QStringLiteral("# One\n\nSome *em* and `code`.\n\n## Two\n\n**strong** ~~gone~~ text\n") << true;
    QTest::newRow("fence holding blank lines")
        << QStringLiteral("```\ncode\n\n# not a heading\n\n*x*\n```\n\n# After `c`\n\nlast *p*\n\n"
                          "then **q**\n\nand `r`\n\nend\n")
        << true;
    // An unclosed fence runs to the end of the text, so none of its blank lines can be a border.
    QTest::newRow("fence never closed") << QStringLiteral("~~~\na\n\nb *c*\n\nd\n") << false;
    // The unindented y ends the list item and with it the fence inside. The next ``` therefore
    // opens a new fence around w *v* and closes nothing; a splitter that merely pairs up fence
    // lines gets this wrong.
    QTest::newRow("list item fence closed at column one")
        << QStringLiteral("- ```\n  x\n\ny *z*\n\n```\n\nw *v*\n\n```\n\nafter *q*\n") << true;
    QTest::newRow("html comment holding blank lines")
        << QStringLiteral("<!--\n\n# hidden\n\n-->\n\n# Shown *a*\n\ntail `t`\n") << true;
    // These blocks end at their own closing mark and not at a blank line, so cutting at a blank
    // line inside one would turn raw text into headings and emphasis. The paragraphs repeated at
    // the end give the text places where it can be split.
    QTest::newRow("raw html blocks holding blank lines")
        << QStringLiteral("<pre>\n\n*x*\n\n</pre>\n\n<script>\n\n`y`\n</script>\n\n<style>\n\n# s\n\n</style>\n\n"
                          "<textarea>\n\n*t*\n\n</textarea>\n\n<?php\n\n# p\n\n?>\n\n<![CDATA[\n\n*c*\n\n]]>\n\n"
                          "<!DOCTYPE html\n\n>\n\n# end *e*\n\nz\n\n")
               + QStringLiteral("*after* the blocks\n\n").repeated(12)
        << true;
    // A div block does end at a blank line, so *b* is ordinary Markdown again, while the fence
    // after it holds a blank line of its own.
    QTest::newRow("html block ending at a blank line")
        << QStringLiteral("<div>\n*a*\n\n*b*\n\n```\n\nc\n```\n\n") + QStringLiteral("d *e* `f`\n\n").repeated(8)
        << true;
    QTest::newRow("lists split by blank lines")
        << QStringLiteral("- a *x*\n\n- b `y`\n\n1. c\n\n3. d **e**\n\n- [ ] task\n\n* star\n\nparagraph\n") << true;
    // === directly below text makes a heading; after a blank line it is an ordinary paragraph, and
    // cutting the text there must keep it one.
    QTest::newRow("setext headings")
        << QStringLiteral("Title\n=====\n\nSub *x*\n---\n\ntext\n\n===\n\nmore\n---\n") << true;
    QTest::newRow("indented code")
        << QStringLiteral("    code\n\n    more *no*\n\ntext *e*\n\n\tcode\n\n*f*\n") << true;
    QTest::newRow("block quotes") << QStringLiteral("> *a*\n\n> `b`\n>\n> c\n\nd **e**\n") << true;
    QTest::newRow("tables") << QStringLiteral("| a | b |\n|---|---|\n| *c* | `d` |\n\n# H\n\n|x|\n|-|\n") << true;
    QTest::newRow("blank lines of spaces and tabs") << QStringLiteral("a\n  \t\nb *c*\n \nd `e`\n") << true;
    QTest::newRow("CRLF") << QStringLiteral("# A\r\n\r\n*b*\r\n\r\n- `c`\r\n\r\n- d\r\n") << true;
    // Segments are cut from UTF-8, while ranges count the UTF-16 units of the string: ü is two
    // bytes but one unit, 😀 four bytes but two units. A mix-up would shift the ranges in later
    // segments.
    QTest::newRow("non-ASCII")
        << QStringLiteral("# Überschrift\n\n*äöü* `ß` 日本\n\nΩ **ω** 😀\n\n😀 *x*\n") << true;
    // Within the whole text the mark is an ordinary character before the #, so the line is no
    // heading. A parser that skips such a mark at the start of its input would find one if a
    // segment began here.
    QTest::newRow("byte order mark starting a line") << QStringLiteral("a\n\n\uFEFF# b *c*\n\nd\n") << true;
    QTest::newRow("references shielded by code in every segment")
        << QStringLiteral("`[[a]]`\n\n[[b]] `x`\n\n[@k] `[@j]`\n\n![i](p.png) `![j](q.png)`\n") << true;
    // A definition makes its label a link anywhere: parsed whole.
    QTest::newRow("link reference definition")
        << QStringLiteral("*a [x* b]\n\n[x]: /url\n\n[x] *y*\n") << false;
    QTest::newRow("lone carriage returns") << QStringLiteral("# A\r\r*b*\r\rc\n") << false;
}

void MarkdownSegmentsTest::segmentedWalkEqualsWholeWalk()
{
    QFETCH(QString, body);
    QFETCH(bool, splits);

    // Parsed before the segment length is changed below, so this is the result the segmented walks
    // have to match.
    const Document whole = parse(body);
    const CardReferences wholeReferences = parseReferences(body);
    for (const qsizetype segmentBytes : {1, 7}) {
        // Lives for one round of the loop only, so the next length does not build on this one.
        const ScopedMarkdownSegmentBytes segmentLength(segmentBytes);
        const Document segmented = parse(body);
        // Compared before the documents themselves because a mismatch here prints the lines that
        // differ; the full equality after it also covers what the lines leave out.
        QCOMPARE(describe(segmented), describe(whole));
        QVERIFY(segmented == whole);
        QVERIFY(parseReferences(body) == wholeReferences);
        // The splits column is defined for one-byte segments only. It makes sure that the rows
        // meant to be split really are, as equality would also hold without any split.
        if (segmentBytes == 1)
            QCOMPARE(segmentsWalked(body) > 1, splits);
    }
}

void MarkdownSegmentsTest::shortTextIsOneSegment()
{
    const QString body = QStringLiteral("# One\n\ntwo\n");
    QCOMPARE(segmentsWalked(body), 1);
    // The body is plain ASCII, so its 11 characters are 11 bytes, and a text exactly as long as a
    // segment is not split.
    const ScopedMarkdownSegmentBytes segmentLength(body.size());
    QCOMPARE(segmentsWalked(body), 1);
}

void MarkdownSegmentsTest::tablesAfterParagraphsAcrossSegmentBorders()
{
    // A body whose segments keep ending in a fence or an HTML block is
    // parsed whole; most are not.
    int segmentedBodies = 0;
    const quint32 seeds = 24;
    for (quint32 seed = 1; seed <= seeds; ++seed) {
        // Three times the default length leaves room for several segments without changing the
        // setting.
        TableBodies bodies = generatedTableBodies(seed, 3 * defaultMarkdownSegmentBytes);
        // Six of the 24 seeds use CRLF line ends, replaced in both bodies so that they stay
        // comparable.
        if (seed % 4 == 0) {
            bodies.tight.replace(u'\n', QStringLiteral("\r\n"));
            bodies.spaced.replace(u'\n', QStringLiteral("\r\n"));
        }
        if (segmentsWalked(bodies.tight) > 1)
            ++segmentedBodies;
        const CardReferences segmented = parseReferences(bodies.tight);
        // Works although the blank lines move the references, because they are compared by their
        // content and not by their place in the text.
        QVERIFY2(segmented == parseReferences(bodies.spaced), qPrintable(QString::number(seed)));
        QCOMPARE(spanTexts(bodies.tight), spanTexts(bodies.spaced));
        const ScopedMarkdownSegmentBytes wholeText(bodies.tight.size());
        QVERIFY2(segmented == parseReferences(bodies.tight), qPrintable(QString::number(seed)));
    }
    // More than 12 of the 24 bodies must have been split, otherwise the comparisons above would
    // say little about segment borders.
    QVERIFY(segmentedBodies > int(seeds) / 2);
}

// No application object is created; the tests call only the parser and need no event loop.
QTEST_APPLESS_MAIN(MarkdownSegmentsTest)
#include "tst_markdown_segments.moc"
