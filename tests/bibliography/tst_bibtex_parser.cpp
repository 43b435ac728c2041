/*
 * Tests the BibTeX parser from single values up to a whole exported library. Entry rows pass a
 * source to parseBibTeX() and compare one line of text per entry; value rows call
 * cleanBibTeXValue(), which drops braces and turns TeX accents into Unicode. Further tests check
 * that parseBibTeXFile() reports the lines of entries it could not read and returns the same
 * entries as parseBibTeX(). The last two feed deep nesting, where recursion or repeated work on
 * each level would show as a crash or a long run.
 */
#include "bibliography/BibTeXParser.h"

#include <QFile>
#include <QtTest>

using namespace sarvinel;

namespace {

// One line per entry: "@type{key}" and then each field as name=«value».
QString dump(const QList<BibTeXEntry> &entries)
{
    QStringList lines;
    for (const BibTeXEntry &entry : entries) {
        // Both places are filled by one arg() call, so a percent sign with a digit inside a key is
        // not taken for a placeholder.
        QString line = QStringLiteral("@%1{%2}").arg(entry.type, entry.key);
        // Fields come out in the order of their names and not of the source: a row below gives
        // publisher before note and expects note first.
        for (auto it = entry.fields.cbegin(); it != entry.fields.cend(); ++it)
            line += QStringLiteral(" %1=\u00AB%2\u00BB").arg(it.key(), it.value());
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class BibTeXParserTest : public QObject {
    Q_OBJECT

private slots:
    void parsesEntries_data();
    void parsesEntries();
    void cleansValues_data();
    void cleansValues();
    void everyEntryCarriesTheFile();
    void unreadableEntriesAreCounted_data();
    void unreadableEntriesAreCounted();
    void readsAnExportedLibrary();
    void survivesDeeplyNestedBraces();
    void deeplyNestedAccentsComposeAtOnce();
};

void BibTeXParserTest::parsesEntries_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("entries");

    // Field names are lower-cased as well, "Title" to "title", so later lookups can use one
    // spelling.
    QTest::newRow("type lower-cased, key kept, inner braces dropped, bare year")
        << QStringLiteral("@Article{Smith2020, Title = {The {DNA} Story}, year = 2020}")
        << QStringLiteral("@article{Smith2020} title=\u00ABThe DNA Story\u00BB year=\u00AB2020\u00BB");
    // The parenthesis after "B" closes only the inner pair. Without counting, the entry would end
    // there and lose the rest of its title.
    QTest::newRow("parenthesised entry counts inner parentheses")
        << QStringLiteral("@book(k1, title = {A (B) c})") << QStringLiteral("@book{k1} title=\u00ABA (B) c\u00BB");
    // The braces after \AA end the command name and vanish. \emph is not known, so its name stays
    // while the braces of its argument go, which gives "\emphWord".
    QTest::newRow("accents and unknown commands")
        << QStringLiteral("@misc{k, author = {M\\\"uller and \\AA{}berg}, title = {\\emph{Word}}}")
        << QStringLiteral("@misc{k} author=\u00ABM\u00FCller and \u00C5berg\u00BB title=\u00AB\\emphWord\u00BB");
    QTest::newRow("escaped ampersand and underscore lose their backslash after cleaning")
        << QStringLiteral("@misc{k, publisher = {Smith \\& Sons}, note = {a\\_b \\% c}}")
        << QStringLiteral("@misc{k} note=\u00ABa_b \\% c\u00BB publisher=\u00ABSmith & Sons\u00BB");
    // The escaped quote reaches the cleaner as the diaeresis command, which
    // skips the blank and takes the next character as its argument.
    QTest::newRow("quoted value keeps escapes until cleaning")
        << QStringLiteral("@misc{k, title = \"Say \\\"a\\\" now\", year = \"1999\"}")
        << QStringLiteral("@misc{k} title=\u00ABSay \u00E4n\u0308ow\u00BB year=\u00AB1999\u00BB");
    // Quotes play no part in finding the end of an entry.
    QTest::newRow("brace inside a quoted value ends the entry")
        << QStringLiteral("@misc{k, title = \"a } b\", note = {n}}") << QStringLiteral("@misc{k} title=\u00ABa\u00BB");
    // What follows the opening brace is read up to a comma as the key. The string block has no
    // comma, so it has no key and gives no entry.
    QTest::newRow("string definition without comma is skipped")
        << QStringLiteral("@string{j = {J}}\n@article{k, title={T}}") << QStringLiteral("@article{k} title=\u00ABT\u00BB");
    // The braces inside the preamble are balanced, so its end is found correctly and reading goes
    // on behind it.
    QTest::newRow("preamble and comment blocks without comma are skipped")
        << QStringLiteral("@preamble{ \"\\newcommand{\\x}{}\" }\n@comment{just a remark}\n@misc{k, title={T}}")
        << QStringLiteral("@misc{k} title=\u00ABT\u00BB");
    // The key is the text before the first comma, here "j = {J}" with its braces; the rest is read
    // as ordinary fields. The word "string" gets no special treatment.
    QTest::newRow("string definition with a comma is an entry like any other")
        << QStringLiteral("@string{j = {J}, k = {K}}") << QStringLiteral("@string{j = {J}} k=\u00ABK\u00BB");
    // A bare value is the raw text up to the next comma, so "jan", the "#" and the quoted part
    // stay together with their quotes.
    QTest::newRow("macros and concatenation are not interpreted")
        << QStringLiteral("@misc{k, journal = natrev, month = jan # \"~1\", year = {2001}}")
        << QStringLiteral("@misc{k} journal=\u00ABnatrev\u00BB month=\u00ABjan # \"~1\"\u00BB year=\u00AB2001\u00BB");
    // Duplicates are not the parser's concern. Merging keys that differ in case is left to the
    // keying step.
    QTest::newRow("keys differing in case are both returned")
        << QStringLiteral("@misc{Smith, title={A}}@misc{smith, title={B}}")
        << QStringLiteral("@misc{Smith} title=\u00ABA\u00BB\n@misc{smith} title=\u00ABB\u00BB");
    // The second entry opens one brace that nothing closes: the third entry raises the depth to 3
    // and brings it back to 1, never to 0. No end is found, and both are lost.
    QTest::newRow("missing closing brace ends parsing")
        << QStringLiteral("@misc{a, title={A}}\n@misc{b, title={B}\n@misc{c, title={C}}")
        << QStringLiteral("@misc{a} title=\u00ABA\u00BB");
    QTest::newRow("later field of the same name wins")
        << QStringLiteral("@misc{k, title = {A}, title = {B}}") << QStringLiteral("@misc{k} title=\u00ABB\u00BB");
    // The comma ends the value at 12. "13" then stands where a field name is expected, but no
    // equals sign follows, so it is dropped.
    QTest::newRow("bare value ends at the comma; name without value dropped")
        << QStringLiteral("@misc{k, note = 12, 13}") << QStringLiteral("@misc{k} note=\u00AB12\u00BB");
    // With no comma behind 2019 the bare value runs on to the end of the body, line break and
    // equals sign included. Cleaning then removes the braces around T.
    QTest::newRow("missing comma joins the next field to a bare value")
        << QStringLiteral("@misc{k, year = 2019\n title = {T}}")
        << QStringLiteral("@misc{k} year=\u00AB2019\n title = T\u00BB");
    // Hyphens belong to a field name and underscores do not: what precedes the underscore is lost,
    // and "added" remains as the name.
    QTest::newRow("field name stops at underscore")
        << QStringLiteral("@misc{k, date_added = {x}, Title-Main = {y}}")
        << QStringLiteral("@misc{k} added=\u00ABx\u00BB title-main=\u00ABy\u00BB");
    // The two faulty entries are skipped one at a time, so the good one behind them is still read.
    QTest::newRow("empty type or empty key gives no entry")
        << QStringLiteral("@{k, title = {T}}@misc{, title = {T}}@misc{ok, title={T}}")
        << QStringLiteral("@misc{ok} title=\u00ABT\u00BB");
    // In an entry opened by a parenthesis only parentheses are counted, so the open brace does not
    // hide the end. The value takes the rest of the body and is trimmed to "open".
    QTest::newRow("value without closing brace runs to the end of the body")
        << QStringLiteral("@misc(k, title = {open )") << QStringLiteral("@misc{k} title=\u00ABopen\u00BB");
    // Line ends inside a value are kept as they are, CR included. Only those around it are
    // trimmed.
    QTest::newRow("CR LF line ends")
        << QStringLiteral("@misc{k,\r\n  title = {Two\r\n lines},\r\n  year = 2001\r\n}")
        << QStringLiteral("@misc{k} title=\u00ABTwo\r\n lines\u00BB year=\u00AB2001\u00BB");
    // A delimiter with a combining mark on it is another character.
    QTest::newRow("at sign with a combining mark starts no entry")
        << QStringLiteral("@\u0301misc{k, t={x}}") << QString();
    // The second quote and its accent form one character, so the value runs on to the third quote.
    QTest::newRow("quote with a combining mark does not close the value")
        << QStringLiteral("@misc{k, title = \"a\"\u0301b\", note = {z}}")
        << QStringLiteral("@misc{k} note=\u00ABz\u00BB title=\u00ABa\"\u0301b\u00BB");
    // The type is the text between the at sign and the opening brace. Starting from "me@home" it
    // runs across the line break and takes in "@misc".
    QTest::newRow("stray at sign between entries starts an entry")
        << QStringLiteral("mail me@home\n@misc{k, t={x}}") << QStringLiteral("@home\n@misc{k} t=\u00ABx\u00BB");
    // Without an at sign there is nothing to start an entry; the percent sign itself is not needed
    // for that.
    QTest::newRow("no entries") << QStringLiteral("% only a comment\n") << QString();
}

void BibTeXParserTest::parsesEntries()
{
    QFETCH(QString, source);
    QFETCH(QString, entries);
    QCOMPARE(dump(parseBibTeX(source, QStringLiteral("/v/refs.bib"))), entries);
}

void BibTeXParserTest::cleansValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("cleaned");

    // Matched pairs are removed at each depth, and their contents stay.
    QTest::newRow("braces removed, nested") << QStringLiteral("The {DNA {of} Life}") << QStringLiteral("The DNA of Life");
    QTest::newRow("unmatched brace copied") << QStringLiteral("a{b") << QStringLiteral("a{b");
    // The argument may be a braced group, the next letter, or the next letter after blanks.
    QTest::newRow("three spellings of one accent")
        << QStringLiteral("\\'{e}\\'e\\' e") << QStringLiteral("\u00E9\u00E9\u00E9");
    // Each letter is one that has a composed form with its accent, so each of the fifteen commands
    // yields a single code point.
    QTest::newRow("every accent command")
        << QStringLiteral("\\c{c}\\k{a}\\H{o}\\r{u}\\v{s}\\d{h}\\b{k}\\u{g}\\.{z}\\={o}\\~{n}\\^{o}\\`{a}\\\"{u}\\'{e}")
        << QStringLiteral("\u00E7\u0105\u0151\u016F\u0161\u1E25\u1E35\u011F\u017C\u014D\u00F1\u00F4\u00E0\u00FC\u00E9");
    QTest::newRow("every letter command")
        << QStringLiteral("\\aa{}\\AA{}\\ae{}\\AE{}\\i{}\\j{}\\l{}\\L{}\\o{}\\O{}\\oe{}\\OE{}\\ss{}")
        << QStringLiteral("\u00E5\u00C5\u00E6\u00C6\u0131\u0237\u0142\u0141\u00F8\u00D8\u0153\u0152\u00DF");
    // The blank stays, in contrast to an accent command, which skips blanks on the way to its
    // argument.
    QTest::newRow("letter command leaves what follows") << QStringLiteral("\\o ne") << QStringLiteral("\u00F8 ne");
    // The letters after the backslash are read as one name, "AAberg", which is unknown and copied.
    // \AA has to be ended by something other than a letter to be recognised.
    QTest::newRow("command name is the longest letter run") << QStringLiteral("\\AAberg") << QStringLiteral("\\AAberg");
    // \i gives the dotless letter U+0131, and Unicode has no composed form of it with an acute
    // accent. The mark follows as a code point of its own.
    QTest::newRow("accent without composed form stays combining")
        << QStringLiteral("Garc\\'{\\i}a") << QStringLiteral("Garc\u0131\u0301a");
    QTest::newRow("accent on an unmatched brace takes the brace")
        << QStringLiteral("\\'{x") << QStringLiteral("{\u0301x");
    // There is no character to carry the accent, so the command and the blank are left as written.
    QTest::newRow("accent followed only by blanks is copied") << QStringLiteral("x\\' ") << QStringLiteral("x\\' ");
    QTest::newRow("backslash at the end is copied") << QStringLiteral("x\\") << QStringLiteral("x\\");
    // The percent sign keeps its backslash here, because cleaning undoes no such escapes.
    QTest::newRow("unknown command kept, its group cleaned")
        << QStringLiteral("\\textit{On {T}ime} 50\\%") << QStringLiteral("\\textitOn Time 50\\%");
    // \b is the accent that puts a bar below its argument, and the argument is the dot. The result
    // has the dot with U+0331 in place of the backslash and the letter.
    QTest::newRow("backslash sequence in a path is a command")
        << QStringLiteral("D:\\b.pdf") << QStringLiteral("D:.\u0331pdf");
    // Nested accents compose as they always have (each level used to be
    // normalised on its own; now only the outermost level is).
    QTest::newRow("accent on an accented letter") << QStringLiteral("\\'{\\'{e}}") << QStringLiteral("\u00E9\u0301");
    // Normalising puts the cedilla (class 202) before the acute accent (class 230), whichever was
    // nested deeper. Both inputs therefore compose to the same U+1E09.
    QTest::newRow("marks of two classes, either order")
        << QStringLiteral("\\c{\\'{c}}\\'{\\c{c}}") << QStringLiteral("\u1E09\u1E09");
    // The mark is set behind the cleaned argument "aéb" and so lands on its last letter, b.
    QTest::newRow("nested accent inside an argument with text around")
        << QStringLiteral("\\'{a\\'{e}b}c") << QStringLiteral("a\u00E9b\u0301c");
    // The cedilla moves next to the c and composes with it. The other three marks share class 230,
    // so they keep their order from the inside out: diaeresis, acute, circumflex.
    QTest::newRow("three levels, three classes")
        << QStringLiteral("\\^{\\c{\\'{\\\"{c}}}}") << QStringLiteral("\u00E7\u0308\u0301\u0302");
    // The inner accent composes to "ú", which has no composed form with a diaeresis, so U+0308
    // stays behind it. Both "ñ" and "ó" in the last part are composed.
    QTest::newRow("nested accents in a braced group, then another accent")
        << QStringLiteral("{\\\"{\\'{u}}}x\\'{\\~{n}o}") << QStringLiteral("\u00FA\u0308x\u00F1\u00F3");
    // The dot below has a lower class than the marks above, so it is ordered first and composes
    // with the o. Tilde and acute follow in the order of nesting.
    QTest::newRow("below, then above") << QStringLiteral("\\d{\\'{\\~{o}}}!") << QStringLiteral("\u1ECD\u0303\u0301!");
    // An empty group is still an argument, unlike mere blanks: the marks are written although no
    // letter carries them.
    QTest::newRow("empty nested arguments") << QStringLiteral("\\'{\\'{}}") << QStringLiteral("\u0301\u0301");
}

void BibTeXParserTest::cleansValues()
{
    QFETCH(QString, value);
    QFETCH(QString, cleaned);
    QCOMPARE(cleanBibTeXValue(value), cleaned);
}

void BibTeXParserTest::everyEntryCarriesTheFile()
{
    // The second entry has a comma and nothing behind it. The comma is enough to end the key, so
    // it counts as an entry without fields.
    const QList<BibTeXEntry> entries =
        parseBibTeX(QStringLiteral("@misc{a, title={A}}\n@book{b,}"), QStringLiteral("/vault/refs.bib"));
    QCOMPARE(entries.size(), 2);
    for (const BibTeXEntry &entry : entries)
        QCOMPARE(entry.fileURL, QStringLiteral("/vault/refs.bib"));
    QVERIFY(entries.at(1).fields.isEmpty());
    QCOMPARE(entries.at(0).id(), QStringLiteral("a"));
}

void BibTeXParserTest::unreadableEntriesAreCounted_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<qsizetype>>("lines");

    // A string, preamble or comment block without a comma gives no entry, but it is not reported
    // as unreadable either.
    QTest::newRow("well-formed file, string, preamble and comment")
        << QStringLiteral("@string{j = {J}}\n@preamble{\"x\"}\n@comment{note}\n@misc{a, title={A}}")
        << QStringLiteral("a") << QList<qsizetype>();
    // The entry that once disappeared without a word.
    QTest::newRow("entry without a comma between others")
        << QStringLiteral("@misc{a, title={A}}\n@article{broken title={B}}\n@misc{c, title={C}}\n@misc{d,}")
        << QStringLiteral("a c d") << QList<qsizetype>{2};
    QTest::newRow("empty key and empty type")
        << QStringLiteral("@misc{, title={T}}\r\n@{k, title={T}}\r\n@misc{a,}") << QStringLiteral("a")
        << QList<qsizetype>{1, 2};
    QTest::newRow("last entry without a comma") << QStringLiteral("@misc{a,}\n\n@book{b}") << QStringLiteral("a")
                                                << QList<qsizetype>{3};
    // Reading stops at the entry whose brace never closes: it and the
    // entries after it are not read; an address in a value is no entry.
    QTest::newRow("missing closing brace stops reading")
        << QStringLiteral("@misc{a,}\n@misc{b, title={B}\n@book{c, note={me@example.org}}\n@misc{d,}")
        << QStringLiteral("a") << QList<qsizetype>{2, 3, 4};
}

void BibTeXParserTest::unreadableEntriesAreCounted()
{
    QFETCH(QString, source);
    QFETCH(QString, keys);
    QFETCH(QList<qsizetype>, lines);
    const ParsedBibTeX parsed = parseBibTeXFile(source, QStringLiteral("/v/refs.bib"));
    QStringList read;
    for (const BibTeXEntry &entry : parsed.entries)
        read.append(entry.key);
    QCOMPARE(read.join(u' '), keys);
    // Lines are counted from 1 and name the place where an entry starts, in the order of the file.
    QCOMPARE(parsed.unreadableEntryLines, lines);
    // Both functions must read the same entries; the file variant only adds the report.
    QCOMPARE(parseBibTeX(source, QStringLiteral("/v/refs.bib")), parsed.entries);
}

// A file in the shape a reference manager exports: comment lines, @preamble,
// @string and @comment blocks, aligned fields, wrapped titles, TeX accents.
void BibTeXParserTest::readsAnExportedLibrary()
{
    QFile file(QStringLiteral(SARVINEL_FIXTURES_DIR "/bibliography/library.bib"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString path = file.fileName();
    // The text is decoded before parsing, since the parser works on characters and not on bytes.
    const QList<BibTeXEntry> entries = parseBibTeX(QString::fromUtf8(file.readAll()), path);

    QStringList keys;
    for (const BibTeXEntry &entry : entries)
        keys.append(entry.type + QLatin1Char(':') + entry.key);
    // Entries keep the order of the file. Sorting by creator happens only when a bibliography is
    // built from them.
    QCOMPARE(keys, (QStringList{"article:Kroeger2019", "book:luhmann-notes", "inproceedings:sato_2021_graphs",
                                "incollection:Garcia2017", "misc:anon-web"}));

    const BibTeXEntry &article = entries.at(0);
    QCOMPARE(article.fields.value("author"),
             QStringLiteral("Kr\u00F6ger, Anneliese and Nu\u00F1ez, Jos\u00E9 and \u00D8stergaard, Per"));
    // Wrapped titles keep their inner line breaks; only the ends are trimmed.
    QCOMPARE(article.fields.value("title"),
             QStringLiteral("Spaced Retrieval and the Long-Term\n                              Retention of "
                            "Conceptual Knowledge: A\n                              Meta-Analysis"));
    // The name of a string macro is kept as it stands and is not replaced by the text defined for
    // it.
    QCOMPARE(article.fields.value("journal"), QStringLiteral("natrev"));
    // Only the part of the field name behind an underscore is kept, so no date field appears that
    // could be mistaken for the date of the article.
    QCOMPARE(article.fields.value("added"), QStringLiteral("2020-01-14 10:32:11 +0100"));
    QCOMPARE(article.fields.value("keywords"), QStringLiteral("memory; retrieval practice"));
    QVERIFY(!article.fields.contains("date"));

    const BibTeXEntry &book = entries.at(1);
    QCOMPARE(book.fields.value("editor"), QStringLiteral("Beaumont, Claire and Dvo\u0159\u00E1k, Tom\u00E1\u0161"));
    QCOMPARE(book.fields.value("publisher"), QStringLiteral("Holloway & Sons"));
    QCOMPARE(book.fields.value("address"), QStringLiteral("Z\u00FCrich"));
    QCOMPARE(book.fields.value("year"), QStringLiteral("2005"));
    QCOMPARE(book.fields.value("month"), QStringLiteral("mar"));

    QCOMPARE(entries.at(2).fields.value("author"),
             QStringLiteral("Sat\u014D, Haruki and M\u00FCller-\u0141ukasiewicz, Ewa"));
    // TeX quote marks are left alone, and \emph keeps its name without the braces.
    QCOMPARE(entries.at(3).fields.value("note"),
             QStringLiteral("A ``classic'' \\emphchapter on note-making"));
    QCOMPARE(entries.at(4).fields.value("howpublished"), QStringLiteral("\\urlhttps://example.org/cards"));
}

// Malformed input must not exhaust the stack or take quadratic time.
void BibTeXParserTest::survivesDeeplyNestedBraces()
{
    // Large enough to exhaust an ordinary stack if each brace took a function call of its own.
    const int depth = 200000;
    const QString nested = QString(depth, QLatin1Char('{')) + QStringLiteral("x") + QString(depth, QLatin1Char('}'));
    // The accent takes the whole nested group as its argument. Once the braces are gone only "x"
    // is left to carry the mark.
    QCOMPARE(cleanBibTeXValue(QStringLiteral("\\'") + nested), QStringLiteral("x\u0301"));

    // The tail is 200000 entry starts that never close. If the search for an end were repeated
    // from each of them, the 600000 characters would be read in part 200000 times, some 60 billion
    // steps. Reading has to stop at the first one without an end.
    const QString source = QStringLiteral("@misc{k, title = ") + nested + QStringLiteral("}\n") +
                           QStringLiteral("@x{").repeated(depth);
    const QList<BibTeXEntry> entries = parseBibTeX(source, QString());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().fields.value("title"), QStringLiteral("x"));
}

// The reproducers, small (bench_hostile_inputs measures the large sizes):
// each level of nested accents was normalised again, so 128 KB of "\\'{"
// took 7 s; and marks of alternating classes are put in order by insertion
// when normalised, so "\\c{\\'{" nesting stayed quadratic.
void BibTeXParserTest::deeplyNestedAccentsComposeAtOnce()
{
    const int depth = 4000;
    // 4000 acute accents fall on one letter. The first composes with the "e" to "é", and the other
    // 3999 stay as combining marks, because "é" has no composed form with a second acute.
    const QString sameMark = QStringLiteral("\\'{").repeated(depth) + u'e' + QString(depth, u'}');
    QCOMPARE(cleanBibTeXValue(sameMark), QStringLiteral("\u00E9") + QString(depth - 1, QChar(0x0301)));

    // Each repetition opens two braces, so half of the depth is repeated and the full depth is
    // closed. That gives 2000 cedillas and 2000 acute accents in alternation; one cedilla goes
    // into the composed letter, which leaves 1999.
    const QString twoClasses = QStringLiteral("\\c{\\'{").repeated(depth / 2) + u'e' + QString(depth, u'}');
    const QString cleaned = cleanBibTeXValue(twoClasses);
    // In canonical order: the cedillas (class 202) first, composed with "e"
    // into U+0229, then the acute accents (class 230).
    QCOMPARE(cleaned, QStringLiteral("\u0229") + QString(depth / 2 - 1, QChar(0x0327)) + QString(depth / 2, QChar(0x0301)));
}

QTEST_GUILESS_MAIN(BibTeXParserTest)
#include "tst_bibtex_parser.moc"
