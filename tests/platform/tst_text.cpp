/*
 * Pins down the text rules the application builds on: trimming, line splitting, user-visible
 * characters, ordering, folding, normal forms and strict UTF-8 reading. Two kinds of check are
 * used. Tables and literals fix the answer for a chosen input, while loops over generated text
 * compare a function with a slower or independent way to the same result, such as foldByWholeRule
 * or Qt's own normalisation. The default locale is the state shared between tests, and cleanup
 * puts it back.
 */
#include "platform/FileBytes.h"
#include "platform/Folding.h"
#include "platform/Graphemes.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeNormalization.h"
#include "platform/UnicodeProperties.h"
#include "platform/Utf8File.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

class TextTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failure, so a
    // locale set by one row does not reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void trimming_data();
    void trimming();
    void splitLinesCutsAtEveryLineEnd();
    void graphemeCounting();
    void standardCompareOrders_data();
    void standardCompareOrders();
    void standardCompareIsATotalOrder();
    void caseInsensitiveEquality();
    void folding_data();
    void folding();
    void foldingShortcutsMatchTheWholeRule();
    void normalFormsAsQtGivesThem();
    void longRunsOfMarksNormaliseAtOnce();
    void unicodeProperties();
    void strictUTF8Reading_data();
    void strictUTF8Reading();
    void missingFileIsAReadError();
    void utf8SlicesOfRanges();
};

void TextTest::trimming_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blanks");
    QTest::addColumn<QString>("blanksAndLineEnds");
    QTest::addColumn<QString>("lineEnds");

    QTest::newRow("tab and no-break space are blanks")
        << QStringLiteral("\t\u00A0a b\u3000") << QStringLiteral("a b") << QStringLiteral("a b")
        << QStringLiteral("\t\u00A0a b\u3000");
    // The text begins and ends with line ends, so trimming blanks stops at once and cannot reach
    // the inner spaces. Trimming line ends alone leaves those spaces.
    QTest::newRow("line ends are not blanks")
        << QStringLiteral("\n a \r\n") << QStringLiteral("\n a \r\n") << QStringLiteral("a")
        << QStringLiteral(" a ");
    // U+000B, the vertical tab, counts as a line end here and not as a blank.
    QTest::newRow("NEL and separators are line ends")
        << QStringLiteral("\u0085\u2028x\u2029\u000B") << QStringLiteral("\u0085\u2028x\u2029\u000B")
        << QStringLiteral("x") << QStringLiteral("x");
    QTest::newRow("zero-width space is in neither set")
        << QStringLiteral("\u200Bx\u200B") << QStringLiteral("\u200Bx\u200B")
        << QStringLiteral("\u200Bx\u200B") << QStringLiteral("\u200Bx\u200B");
    QTest::newRow("all blank") << QStringLiteral(" \t ") << QString() << QString() << QStringLiteral(" \t ");
}

void TextTest::trimming()
{
    QFETCH(QString, text);
    QFETCH(QString, blanks);
    QFETCH(QString, blanksAndLineEnds);
    QFETCH(QString, lineEnds);
    QCOMPARE(trimBlanks(text), blanks);
    QCOMPARE(trimBlanksAndLineEnds(text), blanksAndLineEnds);
    QCOMPARE(trimLineEnds(text), lineEnds);
}

void TextTest::splitLinesCutsAtEveryLineEnd()
{
    // CR and LF each cut, so the pair leaves an empty line between "a" and "b".
    QCOMPARE(splitLines(u"a\r\nb\u2028c"), (QList<QString>{"a", "", "b", "c"}));
    // An empty text is one empty line, not an empty list. By the same rule a closing line end is
    // followed by an empty last line.
    QCOMPARE(splitLines(u""), (QList<QString>{""}));
    QCOMPARE(splitLines(u"x\n"), (QList<QString>{"x", ""}));
    // CR LF is one line end here; a lone CR, LF CR and the rest still cut.
    QCOMPARE(splitLinesJoiningCRLF(u"a\r\nb\rc\n\rd\u2028"), (QList<QString>{"a", "b", "c", "", "d", ""}));
}

void TextTest::graphemeCounting()
{
    // "e" + combining acute, a flag (two regional indicators), a family emoji.
    const QString text = QStringLiteral("e\u0301\U0001F1E9\U0001F1EA\U0001F468\u200D\U0001F469\u200D\U0001F467x");
    // The accented e, the flag, the family held together by joiners, and the x make four.
    QCOMPARE(graphemeCount(text), 4);
    QCOMPARE(graphemePrefix(text, 2), QStringLiteral("e\u0301\U0001F1E9\U0001F1EA"));
    // A count past the end gives the whole text.
    QCOMPARE(graphemePrefix(text, 10), text);
    QCOMPARE(graphemes(text).last(), QStringLiteral("x"));
    QCOMPARE(graphemeCount(u""), 0);
}

void TextTest::standardCompareOrders_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("smaller");
    QTest::addColumn<QString>("larger");

    for (const QString &locale : {QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
        const QByteArray prefix = locale.toLatin1() + ": ";
        QTest::newRow(prefix + "numbers in numeric order") << locale << "2" << "10";
        QTest::newRow(prefix + "file names in numeric order") << locale << "9.md" << "10.md";
        QTest::newRow(prefix + "case ignored first") << locale << "apple" << "Banana";
        // Case decides only when the texts are otherwise equal.
        QTest::newRow(prefix + "lower case before upper on a tie") << locale << "a" << "A";
        QTest::newRow(prefix + "accent after plain letter") << locale << "e" << "\u00E9";
        // Both read as the number one, so the leading zero has to break the tie; otherwise two
        // different names would compare as equal.
        QTest::newRow(prefix + "leading zero settled, not equal") << locale << "01" << "1";
    }
}

void TextTest::standardCompareOrders()
{
    QFETCH(QString, locale);
    QFETCH(QString, smaller);
    QFETCH(QString, larger);
    // standardCompare takes no locale argument, so each row sets its locale as the default.
    QLocale::setDefault(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
    QVERIFY(standardCompare(smaller, larger) < 0);
    // The reverse comparison is checked too, since sorting relies on the two directions agreeing.
    QVERIFY(standardCompare(larger, smaller) > 0);
}

void TextTest::standardCompareIsATotalOrder()
{
    QLocale::setDefault(QLocale::c());
    QCOMPARE(standardCompare(u"Same", u"Same"), 0);
    QVERIFY(standardCompare(u"Smith", u"smith") != 0);
    QStringList names{"Card 10", "card 2", "Card 2", "card 1", "Card 1b"};
    std::sort(names.begin(), names.end(), standardLess);
    // 10 comes after 2 as a number, and "card 2" precedes "Card 2" only through the tie on case.
    // The input has them in this order already, but "Card 10" has to move from first to last.
    QCOMPARE(names, (QStringList{"card 1", "Card 1b", "card 2", "Card 2", "Card 10"}));
}

void TextTest::caseInsensitiveEquality()
{
    QVERIFY(caseInsensitiveEqual(u"4A1", u"4a1"));
    // Canonically equivalent forms are equal.
    QVERIFY(caseInsensitiveEqual(u"Caf\u00E9", u"CAFE\u0301"));
    // Case is ignored but accents still count, unlike in fold, where both disappear.
    QVERIFY(!caseInsensitiveEqual(u"cafe", u"caf\u00E9"));
    // Plain text order is by scalar value, not UTF-16 code unit.
    QVERIFY(codePointCompare(u"\uFFFF", u"\U00010000") < 0);
}

void TextTest::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");

    QTest::newRow("accented capital") << "\u00C9" << "e";
    QTest::newRow("phrase") << "Caf\u00E9 Noir" << "cafe noir";
    QTest::newRow("decomposed input") << "Cafe\u0301s" << "cafes";
    QTest::newRow("ASCII and other runs mixed")
        << "ABC e\u0301X \u01C4 \u0130x Z\u0345" << "abc ex \u01C6 ix z\u03B9";
    // Folding can lengthen a text: six characters become seven, so positions in the folded text do
    // not match those in the original.
    QTest::newRow("sharp s folds to ss") << "Stra\u00DFe" << "strasse";
    QTest::newRow("ligature") << "\uFB01le" << "file";
    QTest::newRow("no trimming") << " A " << " a ";
    // Greek letters change case and lose their accents but are not turned into Latin ones: U+03AE
    // becomes U+03B7.
    QTest::newRow("non-latin keeps letters") << "\u0391\u03B8\u03AE\u03BD\u03B1" << "\u03B1\u03B8\u03B7\u03BD\u03B1";
}

void TextTest::folding()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(fold(text), folded);
}

void TextTest::foldingShortcutsMatchTheWholeRule()
{
    // Every character below U+0300 folds through a table; between ASCII
    // letters, and in random text with combining marks that must take the
    // whole rule instead (U+0345 folds to a letter, U+0307 follows the
    // dotted capital I's folded "i").
    for (char16_t unit = 0x80; unit < 0x300; ++unit) {
        // The ASCII neighbours make the text switch between runs of different kinds on both sides
        // of the character.
        const QString text = QStringLiteral("A") + QChar(unit) + QStringLiteral("b");
        QCOMPARE(fold(text), foldByWholeRule(text));
    }
    static const char16_t marks[] = {0x0301, 0x0308, 0x0327, 0x0345, 0x0307, 0x1E9E, 0x212B, 0x03A3};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = 1 + random.bounded(10);
        for (int i = 0; i < length; ++i) {
            // One pick in four is an ASCII capital and one in four comes from the marks; the other
            // two are characters from U+0080 to U+02FF.
            switch (random.bounded(4)) {
            case 0:
                text.append(QChar(char16_t(u'A' + random.bounded(26))));
                break;
            case 1:
                text.append(QChar(marks[random.bounded(int(std::size(marks)))]));
                break;
            default:
                text.append(QChar(char16_t(0x80 + random.bounded(0x300 - 0x80))));
            }
        }
        const QString folded = foldByWholeRule(text);
        QCOMPARE(fold(text), folded);
        // An absent one-byte form is accepted here; the checks after the loop settle when there
        // must be one.
        if (const std::optional<QByteArray> latin1 = foldedLatin1(text))
            QCOMPARE(QString::fromLatin1(*latin1), folded);
    }
    // The one-byte form is made for Latin text, also where folding
    // lengthens it.
    QCOMPARE(foldedLatin1(u"Stra\u00DFe \u00C6r\u00F8 D\u0150").value_or("none"), QByteArray("strasse \xE6r\xF8 do"));
    // Three characters become six bytes, so room for one byte per character would not do.
    QCOMPARE(foldedLatin1(u"\u00DF\u00DF\u00DF").value_or("none"), QByteArray("ssssss"));
    // The Greek capital delta folds to a letter outside Latin-1, so there is no one-byte form.
    QVERIFY(!foldedLatin1(u"\u0394"));
}

void TextTest::normalFormsAsQtGivesThem()
{
    // Long runs of marks of several classes, with decomposable letters and
    // marks (U+0344 is two marks, U+0F73 a starter of two marks), Hangul and
    // a supplementary mark (U+1D165, class 216) mixed in.
    static const char32_t pieces[] = {u'e', 0x0301, 0x0327, 0x0316, 0x0344, 0x00E9, 0x0F73, 0x0F71,
                                      0xAC00, 0x1D165, 0x05B0, u' ', 0x1E09};
    QRandomGenerator random(43);
    for (int round = 0; round < 300; ++round) {
        QString text;
        // The length runs from 0 to 119, so the empty text is among the cases.
        const int length = random.bounded(120);
        for (int i = 0; i < length; ++i) {
            // Two picks in three come from entries 1 to 3, the marks U+0301, U+0327 and U+0316,
            // which have different combining classes. That builds long runs that need reordering,
            // broken now and then by another piece.
            const char32_t c = random.bounded(3) ? pieces[1 + random.bounded(3)] : pieces[random.bounded(int(std::size(pieces)))];
            // U+1D165 takes two UTF-16 units, so a single QChar could not hold each piece.
            text.append(QString::fromUcs4(&c, 1));
        }
        QCOMPARE(composedNormalForm(text), text.normalized(QString::NormalizationForm_C));
        QCOMPARE(decomposedNormalForm(text), text.normalized(QString::NormalizationForm_D));
    }
}

void TextTest::longRunsOfMarksNormaliseAtOnce()
{
    // Marks of alternating classes, put in order by insertion, took
    // quadratic time (40,000: 25 s; bench_hostile_inputs measures them).
    QString text = QStringLiteral("e");
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("\u0301\u0327");
    // Canonical order puts the cedillas, class 202, before the acutes, class 230. The first
    // cedilla joins the e as U+0229, which leaves 4,999 of them and all 5,000 acutes.
    const QString expected = QStringLiteral("\u0229") + QString(4999, QChar(0x0327)) + QString(5000, QChar(0x0301));
    QCOMPARE(composedNormalForm(text), expected);
    QCOMPARE(fold(text), QStringLiteral("e"));
}

void TextTest::unicodeProperties()
{
    QVERIFY(hasNumericType(U'7'));
    QVERIFY(hasNumericType(U'\u4E00')); // Han numeral one
    QVERIFY(!hasNumericType(U'a'));
    QVERIFY(isAlphabetic(U'\u00E9'));
    QVERIFY(!isAlphabetic(U'-'));
    QVERIFY(isLetterMarkOrNumber(U'\u0301'));
    QVERIFY(!isLetterMarkOrNumber(U'_'));
}

void TextTest::strictUTF8Reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QByteArray("abc") << true << "abc";
    // The literal is in two parts because "a", "b" and "c" are hex digits and would be read as
    // part of the \xBF escape.
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF" "abc") << true << "abc";
    QTest::newRow("multi-byte") << QByteArray("\xC3\xA9") << true << "\u00E9";
    // 0xC3 announces a two-byte sequence whose second byte never comes.
    QTest::newRow("sequence cut off at the end") << QByteArray("abc\xC3") << false << QString();
    QTest::newRow("invalid byte") << QByteArray("a\xFF" "b") << false << QString();
    // These two bytes would spell "/", which has to be written as one byte.
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << false << QString();
    // The bytes would decode to U+D800, half of a surrogate pair and not a character.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false << QString();
}

void TextTest::strictUTF8Reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, text);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("card.md"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes, so the reads below see the whole file.
    file.close();

    // A buffer kept from a longer file holds exactly this file's bytes.
    QByteArray buffer(64, 'x');
    QVERIFY(readFileBytesInto(path, buffer));
    // The byte reader judges nothing: a byte-order mark stays in and invalid sequences come
    // through unchanged. Only readUTF8Text drops the one and refuses the other.
    QCOMPARE(buffer, bytes);
    if (valid) {
        QCOMPARE(readUTF8Text(path), text);
        return;
    }
    try {
        readUTF8Text(path);
        QFAIL("invalid bytes were decoded");
    } catch (const FileReadError &error) {
        QCOMPARE(error.kind(), FileReadError::Kind::invalidUTF8);
    }
}

void TextTest::missingFileIsAReadError()
{
    QTemporaryDir folder;
    try {
        readUTF8Text(folder.filePath(QStringLiteral("absent.md")));
        QFAIL("a missing file was read");
    } catch (const FileReadError &error) {
        QCOMPARE(error.kind(), FileReadError::Kind::missing);
    }
    QByteArray buffer;
    // The byte reader reports failure by returning false, where the text reader throws.
    QVERIFY(!readFileBytesInto(folder.filePath(QStringLiteral("absent.md")), buffer));
    QVERIFY(!readFileBytesInto(folder.path(), buffer));
    try {
        readUTF8Text(folder.path());
        QFAIL("a folder was read as text");
    } catch (const FileReadError &error) {
        // A folder exists, so the kind differs from that of the absent file above.
        QCOMPARE(error.kind(), FileReadError::Kind::unreadable);
    }
}

void TextTest::utf8SlicesOfRanges()
{
    // Characters of one to four bytes (one or two UTF-16 units): the slice
    // of every range between characters is the UTF-8 of that range.
    const QString text = QStringLiteral("a\u00E9\U0001F600\u65E5b\n\U0001F600\u00E9\u00E9\u20AC");
    const QByteArray utf8 = text.toUtf8();
    QList<qsizetype> boundaries;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // A position before a low surrogate lies inside a character and is left out: the first
        // emoji fills units 2 and 3, so 3 is no boundary. The end is tested first because at()
        // must not be called with the text's size.
        if (i == text.size() || !text.at(i).isLowSurrogate())
            boundaries.append(i);
    }
    for (const qsizetype start : std::as_const(boundaries)) {
        for (const qsizetype end : std::as_const(boundaries)) {
            // Only reversed ranges are skipped, so the empty range at each boundary is checked as
            // well.
            if (end < start)
                continue;
            // The range counts UTF-16 units while the slice is cut from bytes; the two differ
            // after the first non-ASCII character.
            const TextRange range{start, end - start};
            QCOMPARE(utf8Slice(utf8, text.size(), range).toByteArray(), text.mid(start, end - start).toUtf8());
        }
    }
    QCOMPARE(utf8ByteOrderMarkLength("\xEF\xBB\xBF" "a"), 3);
    // Two of the three bytes are not a byte-order mark.
    QCOMPARE(utf8ByteOrderMarkLength("\xEF\xBB"), 0);
}

QTEST_GUILESS_MAIN(TextTest)
#include "tst_text.moc"
