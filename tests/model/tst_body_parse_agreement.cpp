#include "model/MarkdownSegments.h"
#include "model/MarkdownTree.h"
#include "model/ZettelMarkdownProfile.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <vector>

using namespace sarvinel;
using namespace sarvinel::ZettelMarkdownProfile;

namespace {

// Text percent-encoded, so that its line ends, blanks and NULs show.
QString shown(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(" `[]*@#>-|!()"));
}

QString rangeText(const TextRange &range)
{
    return QStringLiteral("%1+%2").arg(range.location).arg(range.length);
}

bool isPadding(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'>';
}

// A code span's text as it may be compared with its code: without what may
// stand between its characters in the body but not in its code (line ends,
// blanks, block quote markers, the backslash of a table cell's "\|"), and
// with the stand-in the tree reads for a NUL.
QString comparableCode(QString text)
{
    text.replace(QStringLiteral("\\|"), QStringLiteral("|"));
    text.removeIf(isPadding);
    text.replace(QChar(0), QChar(1));
    return text;
}

// Where a code span's text may lie: between backtick runs, past the blanks,
// line ends and block quote markers that pad it. A span placed anywhere else shields the wrong
// text from the references.
bool liesBetweenBackticks(const QString &body, const TextRange &range)
{
    qsizetype before = range.location - 1;
    // A table cell's code reads "\|" as "|", which its span then starts at.
    if (before >= 0 && body.at(before) == u'\\' && range.length > 0 && body.at(range.location) == u'|')
        --before;
    while (before >= 0 && isPadding(body.at(before)))
        --before;
    qsizetype after = range.end();
    while (after < body.size() && isPadding(body.at(after)))
        ++after;
    return before >= 0 && after < body.size() && body.at(before) == u'`' && body.at(after) == u'`';
}

// A heading ends where its line does, but for blanks and closing number
// signs, and one over several lines (a setext heading) with its underline.
bool endsWithItsLine(const QString &body, const TextRange &range)
{
    for (qsizetype at = range.end(); at < body.size() && body.at(at) != u'\n' && body.at(at) != u'\r'; ++at) {
        if (body.at(at) != u' ' && body.at(at) != u'\t' && body.at(at) != u'#')
            return false;
    }
    const QStringView text = QStringView(body).mid(range.location, range.length);
    const qsizetype lineFeed = text.lastIndexOf(u'\n');
    if (lineFeed < 0)
        return true;
    QString underline = text.mid(lineFeed + 1).toString();
    underline.removeIf(isPadding);
    return !underline.isEmpty() && (underline.count(u'=') == underline.size() || underline.count(u'-') == underline.size());
}

// The kind and ranges of every element of the body's parse, each range's
// ends passed through `moved`. A setext heading's marker is its first code
// units, as many as its level, which may end inside a wider character: its
// marker and text range are left out.
QStringList placesOf(const QString &body, const Document &document, const std::function<qsizetype(qsizetype)> &moved)
{
    const auto place = [&moved](const TextRange &range) {
        return QStringLiteral(" %1-%2").arg(moved(range.location)).arg(moved(range.end()));
    };
    QStringList places;
    for (const Element &element : document.elements) {
        QString line = QString::number(int(element.kind()));
        if (const Heading *heading = element.heading()) {
            line += place(heading->range);
            if (body.at(heading->markerRange.location) == u'#')
                line += place(heading->markerRange) + place(heading->textRange);
        } else if (const InlineSpan *span = element.span()) {
            line += place(span->range);
        } else if (const CardLink *link = element.cardLink()) {
            line += place(link->range) + place(link->targetRange);
        } else if (const Citation *citation = element.citation()) {
            line += place(citation->range) + place(citation->keyRange);
        } else if (const Artifact *artifact = element.artifact()) {
            line += place(artifact->range);
        }
        places << line;
    }
    return places;
}

// The body with the letter o of every "word" written as a wider character
// (two, three or four bytes of UTF-8, the last two UTF-16 units) parses to
// the same elements, in the same places of the text.
QStringList widerCharacterDisagreements(const QString &body, const Document &document)
{
    QStringList problems;
    for (const QString &wide : {QStringLiteral("\u00F6"), QStringLiteral("\u4E2D"), QStringLiteral("\U0001D5C8")}) {
        QString widened;
        std::vector<qsizetype> movedTo;
        for (qsizetype at = 0; at < body.size(); ++at) {
            movedTo.push_back(widened.size());
            if (QStringView(body).mid(at).startsWith(u"word")) {
                widened += u'w';
                movedTo.push_back(widened.size());
                widened += wide;
                at += 1;
            } else {
                widened += body.at(at);
            }
        }
        movedTo.push_back(widened.size());
        const auto moved = [&movedTo](qsizetype at) { return at >= 0 && size_t(at) < movedTo.size() ? movedTo[size_t(at)] : -1; };
        if (placesOf(body, document, moved) != placesOf(widened, parse(widened), [](qsizetype at) { return at; }))
            problems << QStringLiteral("places differ with %1 bytes for o").arg(wide.toUtf8().size());
    }
    return problems;
}

// What a body's parse must agree with: every reported text lies where its
// range says, code spans lie between backticks, and the references-only
// parse, the element visit and a walk in short segments find the same as
// the whole parse. Each disagreement is one line.
QStringList disagreements(const QString &body)
{
    QStringList problems;
    const Document document = parse(body);
    const auto textAt = [&body](const TextRange &range) { return body.mid(range.location, range.length); };
    const auto lies = [&](const TextRange &range) { return range.location >= 0 && range.length >= 0 && range.end() <= body.size(); };
    for (const Element &element : document.elements) {
        if (const CardLink *link = element.cardLink()) {
            if (!lies(link->range) || textAt(link->range) != link->rawText
                || textAt(link->targetRange).trimmed() != link->target)
                problems << QStringLiteral("card link %1 @%2").arg(link->rawText, rangeText(link->range));
        } else if (const Citation *citation = element.citation()) {
            if (!lies(citation->range) || textAt(citation->range) != citation->rawText
                || textAt(citation->keyRange) != citation->key)
                problems << QStringLiteral("citation %1 @%2").arg(citation->rawText, rangeText(citation->range));
        } else if (const Artifact *artifact = element.artifact()) {
            if (!lies(artifact->range) || textAt(artifact->range) != artifact->rawText)
                problems << QStringLiteral("artifact %1 @%2").arg(artifact->rawText, rangeText(artifact->range));
        } else if (const InlineSpan *span = element.span()) {
            if (!lies(span->range))
                problems << QStringLiteral("span %1 @%2 outside").arg(int(element.kind())).arg(rangeText(span->range));
            else if (element.kind() == Element::Kind::code && !liesBetweenBackticks(body, span->range))
                problems << QStringLiteral("code span \"%1\" @%2").arg(textAt(span->range), rangeText(span->range));
        } else if (const Heading *heading = element.heading()) {
            if (!lies(heading->range))
                problems << QStringLiteral("heading @%1 outside").arg(rangeText(heading->range));
            else if (!endsWithItsLine(body, heading->range))
                problems << QStringLiteral("heading %1 @%2").arg(shown(textAt(heading->range)), rangeText(heading->range));
        }
    }
    // Each code span holds its own code: a span that lands between the
    // backticks of another one shields the wrong text.
    QStringList codeTexts;
    MarkdownTree::parse(body.toUtf8()).walk([&codeTexts](const MarkdownTree::Node &node) {
        if (node.kind() == MarkdownTree::NodeKind::inlineCode)
            codeTexts << node.codeText();
    });
    QStringList codeSpanTexts;
    for (const Element &element : document.elements) {
        if (element.kind() == Element::Kind::code)
            codeSpanTexts << (lies(element.span()->range) ? textAt(element.span()->range) : QString());
    }
    if (codeSpanTexts.size() != codeTexts.size()) {
        problems << QStringLiteral("%1 code spans of %2").arg(codeSpanTexts.size()).arg(codeTexts.size());
    } else {
        for (qsizetype i = 0; i < codeTexts.size(); ++i) {
            if (comparableCode(codeSpanTexts.at(i)) != comparableCode(codeTexts.at(i)))
                problems << QStringLiteral("code span of %1 lies on %2").arg(shown(codeTexts.at(i)), shown(codeSpanTexts.at(i)));
        }
    }
    // An attribute name holds no wider character: widening a "word" within
    // a tag would unmake the tag and the HTML block it opens.
    if (body.contains(u"word") && !body.contains(u"<a "))
        problems << widerCharacterDisagreements(body, document);
    if (parseReferences(body) != document.references)
        problems << QStringLiteral("references-only parse differs");
    QList<Element> visited;
    forEachElement(body, [&visited](const Element &element) { visited.append(element); });
    if (visited != document.elements)
        problems << QStringLiteral("element visit differs");
    {
        const ScopedMarkdownSegmentBytes shortSegments(8);
        if (parse(body) != document)
            problems << QStringLiteral("segmented walk differs");
    }
    return problems;
}

} // namespace

class BodyParseAgreementTest : public QObject {
    Q_OBJECT

private slots:
    void agreesWithTheText_data();
    void agreesWithTheText();
    void generatedBodiesAgree();
};

void BodyParseAgreementTest::agreesWithTheText_data()
{
    QTest::addColumn<QString>("body");

    // The Markdown library places the inline nodes of a paragraph's later
    // lines as if each line started where the first one does.
    QTest::newRow("indented continuation line") << QStringLiteral("a\n   x [[4b]] `[[4a]]`");
    QTest::newRow("lazy block quote line") << QStringLiteral("> a\nx [[4b]] `[[4a]]`");
    QTest::newRow("list item line indented past its content")
        << QStringLiteral("- a\n      x [[4b]] `[[4a]]`");
    QTest::newRow("setext heading's second line") << QStringLiteral("a\n   x [[4b]] `[[4a]]`\n===");
    QTest::newRow("indented line above a table's header row")
        << QStringLiteral("a\n   x [[4b]] `[[4a]]` \\|\n| x |\n|---|");
    // Neither a code span across lines nor a hard break written as a
    // backslash moves the library's line count on.
    QTest::newRow("code span across a list item's lines") << QStringLiteral("- x `a\n      b [[4b]]` [[4c]]");
    QTest::newRow("line after a backslash break") << QStringLiteral("a\\\nb\nx [[4b]] `[[4a]]`");
    QTest::newRow("line after a backslash break above a table's header row")
        << QStringLiteral("a\\\nb\nx [[4b]] `[[4a]]`\n| x |\n|---|");
    QTest::newRow("header row below a backslash break") << QStringLiteral("a\\\nb\n| x `[[4a]]` [[4b]] |\n|---|");
    QTest::newRow("header row below a code span across lines")
        << QStringLiteral("a `b\nc` d\n| x `[[4a]]` [[4b]] |\n|---|");
    // A table's content holds the tab a lazy line starts with as blanks.
    QTest::newRow("lazy line above a header row, its tab held as blanks")
        << QStringLiteral("- > a\n\tx [[4b]] `[[4a]]`\n  > d\n  > |---|");
    // A lazy line keeps its leading blanks in a table's content, which the
    // nodes of its first cell do not count.
    QTest::newRow("lazy header row in a block quote") << QStringLiteral("> a\n  x `[[4a]]` [[4b]]\n> |---|");
    QTest::newRow("lazy header row of two cells in a block quote")
        << QStringLiteral("> a\n  x `[[4a]]` | `[[4c]]` [[4b]]\n> |---|---|");
    QTest::newRow("escaped bars before code in a table cell") << QStringLiteral("| a |\n|---|\n| \\|\\| [[4b]]`x` |");
    QTest::newRow("escaped bars before code in a header row") << QStringLiteral("| \\|\\| [[4b]]`x` |\n|---|");
    QTest::newRow("escaped bar in a header row's open first cell below a paragraph")
        << QStringLiteral("a\nx \\| [[4b]]`[[4a]]`\n|---|");
    QTest::newRow("escaped bars in both cells of a header row below a paragraph")
        << QStringLiteral("a\nx \\| \\|`[[4a]]` | \\| `[[4c]]`[[4b]]\n|---|---|");
    QTest::newRow("lazy header row below a paragraph, its tab held as blanks")
        << QStringLiteral("- > a\n\t| c `[[4a]]` [[4b]]\n  > |---|---|");
    // A table starts on its paragraph's first line, also when link
    // reference definitions were taken out of the paragraph's content.
    QTest::newRow("table below a link reference definition and a dash line")
        << QStringLiteral("[1]: u\n---\nx `[[4a]]` [[4b]]\n| a `[[4a]]` [[4b]]\n|---|");
    QTest::newRow("table row indented past the header row")
        << QStringLiteral("| a | b |\n|---|---|\n   | `[[4a]]` [[4b]] | x |");
    QTest::newRow("table row indented less than the header row")
        << QStringLiteral("   | a | b |\n|---|---|\n| x [[4b]] | `[[4a]]` |");
    QTest::newRow("table row with escaped bars, indented past the header row")
        << QStringLiteral("| a |\n|---|\n  | \\| `[[4a]]` [[4b]] |");
    QTest::newRow("escaped bars before code in a header row below a paragraph")
        << QStringLiteral("x [[5]]\n| \\|\\| [[4b]]`x` |\n|---|");
    // The library counts an autolink's own columns from the start of its
    // block's content.
    QTest::newRow("autolink on a paragraph's later line")
        << QStringLiteral("a\n<https://e.x/>\nb\nx [[4b]] `[[4a]]`");
    // The library takes the link reference definitions that open a
    // paragraph out of its content, whose places it still counts from the
    // paragraph's first line.
    QTest::newRow("paragraph below a link reference definition") << QStringLiteral("[1]: u\nx [[4b]] `[[4a]]`");
    QTest::newRow("indented quoted paragraph below a definition and its title")
        << QStringLiteral("> [1]: u\n> \"t\"\n>    x [[4b]] `[[4a]]`\n  x [[4b]] `[[4a]]`");
    QTest::newRow("setext heading below a link reference definition")
        << QStringLiteral("[1]: u\nx [[4b]] `[[4a]]`\n===\nb");
    // The library ends a setext heading on the line that closes it.
    QTest::newRow("setext heading with a line below") << QStringLiteral("x `[[4a]]`\n===\nx [[4b]]");
    QTest::newRow("quoted setext heading with a line below") << QStringLiteral("> x `[[4a]]`\n> ---\n> x [[4b]]");
    QTest::newRow("NUL before a code span") << QStringLiteral("a") + QChar(0) + QStringLiteral("x [[4b]] `[[4a]]`");
    QTest::newRow("code span ending at a CR LF line end") << QStringLiteral("x `a \r\n` [[4b]]\r\n  `[[4a]]`");
}

void BodyParseAgreementTest::agreesWithTheText()
{
    QFETCH(QString, body);
    QCOMPARE(disagreements(body).join(u'\n'), QString());
}

// Bodies put together from line starts, words and line ends that open and
// close blocks and inline spans across lines, within block quotes and list
// items whose lines go on or are left lazy; the same seed every run.
void BodyParseAgreementTest::generatedBodiesAgree()
{
    QRandomGenerator random(20261216);
    const auto pick = [&random](const QStringList &choices) { return choices.at(random.bounded(int(choices.size()))); };
    // A container's first line and the start of the lines that go on in it.
    const QList<std::pair<QString, QString>> containers{
        {QString(), QString()},
        {QStringLiteral("> "), QStringLiteral("> ")},
        {QStringLiteral("> > "), QStringLiteral(">> ")},
        {QStringLiteral(">\t"), QStringLiteral(">  ")},
        {QStringLiteral("- "), QStringLiteral("  ")},
        {QStringLiteral("-\t"), QStringLiteral("\t")},
        {QStringLiteral("\t- "), QStringLiteral("\t  ")},
        {QStringLiteral("1) "), QStringLiteral("   ")},
        {QStringLiteral("- [ ] "), QStringLiteral("      ")},
        {QStringLiteral("- > "), QStringLiteral("  > ")},
        {QStringLiteral("> - "), QStringLiteral(">   ")},
        {QStringLiteral("- - "), QStringLiteral("    ")},
    };
    const QStringList lineStarts{QString(), QString(), QStringLiteral("  "), QStringLiteral("   "),
                                 QStringLiteral("\t"), QStringLiteral(" \t"), QStringLiteral("> "),
                                 QStringLiteral(">"), QStringLiteral("- "), QStringLiteral("1. "),
                                 QStringLiteral("    "), QStringLiteral("# "), QStringLiteral("| "),
                                 QStringLiteral("\t| "), QStringLiteral("```"), QStringLiteral("~~~"),
                                 QStringLiteral("<div>"), QStringLiteral("</div>"), QStringLiteral("<!-- "),
                                 QStringLiteral("<pre>"), QStringLiteral("[1]: "), QStringLiteral("[^1]: "),
                                 QStringLiteral("[r]: <u> "),
                                 // Make the line before a table's header row, or
                                 // underline it as a heading.
                                 QStringLiteral("|---|\n"), QStringLiteral("| - | :-: |\n"),
                                 QStringLiteral("===\n"), QStringLiteral("---\n")};
    const QStringList words{QStringLiteral("word"), QStringLiteral("[[4a]]"), QStringLiteral("`[[4b]]`"),
                            QStringLiteral("[@k, p. 2]"), QStringLiteral("`c`"), QStringLiteral("*em*"),
                            QStringLiteral("**st**"), QStringLiteral("[x](p.png)"), QStringLiteral("\u00E9t\u00E9"),
                            QStringLiteral("\U0001F600"), QStringLiteral("\t"), QStringLiteral("|"),
                            QStringLiteral("\\|"), QStringLiteral("&amp;"), QStringLiteral("\\`"),
                            QStringLiteral("<b>"), QStringLiteral("-->"), QStringLiteral("~~s~~"),
                            QStringLiteral("``a`b``"), QStringLiteral("==="), QStringLiteral("`x"),
                            QStringLiteral("y`"), QStringLiteral("``x"), QStringLiteral("y``"),
                            QStringLiteral("```"), QStringLiteral("<a"), QStringLiteral("b>"), QStringLiteral("[l"),
                            QStringLiteral("](u)"), QStringLiteral("*a"), QStringLiteral("b*"), QStringLiteral("~~a"),
                            QStringLiteral("b~~"), QStringLiteral("_a"), QStringLiteral("b_"), QStringLiteral("\\"),
                            QString(QChar(0)), QStringLiteral("[^1]"), QStringLiteral("[r][1]"),
                            QStringLiteral("![i](q.png)"), QStringLiteral("<https://e.x/[[4c]]>"),
                            QStringLiteral("<https://e.x/`>"), QStringLiteral("[a&amp;b](u)"),
                            QStringLiteral("[a\\]b](u)"), QStringLiteral("[[4a|a\\|b]]"),
                            QStringLiteral("[[4a|&lt;`]]"), QStringLiteral("[[4d"), QStringLiteral("]]"),
                            QStringLiteral("e\u0301"), QStringLiteral("a\u0301\u0301word"), QStringLiteral("\U0001D400"),
                            QStringLiteral("&#96;"), QStringLiteral("&#x60;x"), QStringLiteral("<span a=\"`\">"),
                            QStringLiteral("</span>"), QStringLiteral("<!--x-->"), QStringLiteral("\\[[4e]]"),
                            // Inline text that runs across a line end.
                            QStringLiteral("`a\nb`"), QStringLiteral("**a\n`c`**"), QStringLiteral("<a\nb>`c`"),
                            QStringLiteral("<!--\n`x`-->"), QStringLiteral("[a](u\n\"t`\")")};
    const QStringList lineEnds{QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("  \n"),
                               QStringLiteral("\\\n"), QStringLiteral("\r\n"), QStringLiteral("\r\n\r\n"),
                               QStringLiteral("\t\n"), QStringLiteral("  \r\n"), QStringLiteral("\\\r\n")};
    QStringList failures;
    for (int round = 0; round < 10000 && failures.size() < 20; ++round) {
        QString body;
        std::pair<QString, QString> container;
        for (int line = random.bounded(1, 7); line > 0; --line) {
            // A new container, the one of the line before, or a lazy line.
            const int choice = random.bounded(4);
            QString prefix;
            if (choice == 0) {
                container = containers.at(random.bounded(int(containers.size())));
                prefix = container.first;
            } else if (choice < 3) {
                prefix = container.second;
            }
            QString start = pick(lineStarts);
            // A line start that ends a line goes on in the same container.
            start.replace(u'\n', u'\n' + container.second);
            body += prefix + start;
            // Most words are followed by a blank; the others run into the
            // next word or end the line themselves.
            for (int word = random.bounded(1, 5); word > 0; --word)
                body += pick(words) + (random.bounded(3) > 0 ? QStringLiteral(" ") : QString());
            body += pick(lineEnds);
        }
        const QStringList problems = disagreements(body);
        if (!problems.isEmpty())
            failures << QStringLiteral("%1\n  %2").arg(shown(body), problems.join(QStringLiteral("\n  ")));
    }
    for (const QString &failure : std::as_const(failures))
        qWarning().noquote() << failure;
    QVERIFY(failures.isEmpty());
}

QTEST_GUILESS_MAIN(BodyParseAgreementTest)
#include "tst_body_parse_agreement.moc"
