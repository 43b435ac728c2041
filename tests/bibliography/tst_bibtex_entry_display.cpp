/*
 * Tests what an entry shows to a reader: title, creator, reference line, attachments, and whether
 * it has a DOI or URL. Most entries are parsed from BibTeX text, while the attachment rows set the
 * file field directly. One rule runs through the title, creator and journal rows: a field that is
 * present but empty still hides its fallback, and only a missing field lets the next one take its
 * place. Absent results are therefore kept apart from empty strings in the comparisons.
 */
#include "bibliography/BibTeXEntry.h"
#include "bibliography/BibTeXParser.h"

#include <QtTest>

using namespace sarvinel;

namespace {

const QString none = QStringLiteral("<none>");

// Gives a default entry if nothing could be parsed, so that a faulty source shows up as a failed
// comparison; first() on an empty list is not allowed.
BibTeXEntry parsedEntry(const QString &source)
{
    const QList<BibTeXEntry> entries = parseBibTeX(source, QStringLiteral("/v/refs.bib"));
    return entries.isEmpty() ? BibTeXEntry{} : entries.first();
}

} // namespace

class BibTeXEntryDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void showsTitleCreatorAndReference_data();
    void showsTitleCreatorAndReference();
    void listsAttachments_data();
    void listsAttachments();
    void flagsDOIAndURLByContent();
};

void BibTeXEntryDisplayTest::showsTitleCreatorAndReference_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("reference");

    // The title is blank after trimming but present, so the placeholder is shown and "Short" is
    // not used.
    QTest::newRow("empty title hides the short title")
        << QStringLiteral("@book{k, title = {  }, shorttitle = {Short}}") << "[Untitled source]" << none << none;
    QTest::newRow("short title when there is no title")
        << QStringLiteral("@book{k, shorttitle = { Short }}") << "Short" << none << none;
    QTest::newRow("neither title") << QStringLiteral("@misc{k, year = 2000}") << "[Untitled source]" << none << none;
    // The creator is "" and not absent, because the empty author is taken before the editor is
    // considered.
    QTest::newRow("empty author hides the editor")
        << QStringLiteral("@book{k, title = {T}, author = {}, editor = {E}}") << "T" << "" << none;
    // The order is fixed by the code and not by the source, where the translator comes first here.
    QTest::newRow("editor, then translator")
        << QStringLiteral("@book{k, translator = {Tr}, editor = { Ed }}") << "[Untitled source]" << "Ed" << none;
    QTest::newRow("translator alone") << QStringLiteral("@book{k, translator = {Tr}}") << "[Untitled source]" << "Tr"
                                      << none;
    QTest::newRow("article with volume, number and pages")
        << QStringLiteral("@article{k, journal = {Nature}, volume = {12}, number = {3}, pages = {1--5}}")
        << "[Untitled source]" << none << QStringLiteral("Nature \u00B7 12(3) \u00B7 pp. 1--5");
    // The number stands in brackets only behind a volume, as in "12(3)". Alone it is shown bare.
    QTest::newRow("article with journal title and number only")
        << QStringLiteral("@article{k, journaltitle = {Cell}, number = {4}}") << "[Untitled source]" << none
        << QStringLiteral("Cell \u00B7 4");
    // The empty journal leaves no piece behind, so the line starts with the volume and not with a
    // separator.
    QTest::newRow("empty journal hides the journal title; volume alone")
        << QStringLiteral("@article{k, journal = {}, journaltitle = {Cell}, volume = {7}}") << "[Untitled source]"
        << none << QStringLiteral("7");
    // The prefix is added whenever the field exists, and the blank after it is trimmed away with
    // nothing to follow.
    QTest::newRow("empty pages field still shows pp.")
        << QStringLiteral("@article{k, pages = {}}") << "[Untitled source]" << none << QStringLiteral("pp.");
    QTest::newRow("proceedings") << QStringLiteral("@inproceedings{k, booktitle = {Proc. X}, pages = {7}}")
                                 << "[Untitled source]" << none << QStringLiteral("Proc. X \u00B7 pp. 7");
    // The edition is given but not shown: the entry type decides which fields the line takes.
    QTest::newRow("collection")
        << QStringLiteral("@incollection{k, booktitle = {B}, publisher = {P}, pages = {1-2}, edition = {3}}")
        << "[Untitled source]" << none << QStringLiteral("B \u00B7 P \u00B7 pp. 1-2");
    QTest::newRow("book shows publisher, bare edition, series")
        << QStringLiteral("@book{k, publisher = {P}, edition = {2}, series = {S}, pages = {9}}") << "[Untitled source]"
        << none << QStringLiteral("P \u00B7 2 \u00B7 S");
    // With none of its own fields a book has no reference line at all, which differs from an empty
    // one.
    QTest::newRow("book without the three fields") << QStringLiteral("@book{k, journal = {J}, volume = {1}}")
                                                   << "[Untitled source]" << none << none;
}

void BibTeXEntryDisplayTest::showsTitleCreatorAndReference()
{
    QFETCH(QString, source);
    QFETCH(QString, title);
    QFETCH(QString, creator);
    QFETCH(QString, reference);

    const BibTeXEntry entry = parsedEntry(source);
    QCOMPARE(entry.displayTitle(), title);
    QCOMPARE(entry.creator().value_or(none), creator);
    QCOMPARE(entry.referenceLine().value_or(none), reference);
}

void BibTeXEntryDisplayTest::listsAttachments_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("attachments"); // identity, then label

    QTest::newRow("two absolute paths")
        << QStringLiteral("/a/x.pdf;/a/y.pdf") << QStringList{"/a/x.pdf:0 x.pdf", "/a/y.pdf:1 y.pdf"};
    // A semicolon separates only if a new path or address starts behind it. "final.pdf" starts
    // with neither a slash, a drive, "~/" nor a scheme, so the name stays whole.
    QTest::newRow("semicolon inside a file name")
        << QStringLiteral("/a/report;final.pdf") << QStringList{"/a/report;final.pdf:0 report;final.pdf"};
    QTest::newRow("drive letters after blanks")
        << QStringLiteral("C:/docs/a.pdf; D:/docs/b.pdf") << QStringList{"C:/docs/a.pdf:0 a.pdf", "D:/docs/b.pdf:1 b.pdf"};
    QTest::newRow("home folder paths")
        << QStringLiteral("~/p/a.pdf;~/p/b.pdf") << QStringList{"~/p/a.pdf:0 a.pdf", "~/p/b.pdf:1 b.pdf"};
    QTest::newRow("file URLs in any case")
        << QStringLiteral("file:///a.pdf;FILE:///b.pdf") << QStringList{"file:///a.pdf:0 a.pdf", "FILE:///b.pdf:1 b.pdf"};
    QTest::newRow("final semicolon stays in the path")
        << QStringLiteral("/a/x.pdf;") << QStringList{"/a/x.pdf;:0 x.pdf;"};
    // The position is part of the identity, which keeps two attachments with one path apart: ":0"
    // and ":1".
    QTest::newRow("same path twice gives two attachments")
        << QStringLiteral("/a/x.pdf;/a/x.pdf") << QStringList{"/a/x.pdf:0 x.pdf", "/a/x.pdf:1 x.pdf"};
    // Only the label is decoded; the identity keeps "%20" as written.
    QTest::newRow("file URL label is decoded")
        << QStringLiteral("file:///Users/me/Paper%20One.pdf") << QStringList{"file:///Users/me/Paper%20One.pdf:0 Paper One.pdf"};
    QTest::newRow("web address label is the raw last component")
        << QStringLiteral("https://example.org/a%20b.pdf") << QStringList{"https://example.org/a%20b.pdf:0 a%20b.pdf"};
    // The blank piece in front is dropped before counting, so the path gets number 0. The last
    // semicolon has no path behind it and stays, as in the row with the final semicolon.
    QTest::newRow("blank pieces are dropped")
        << QStringLiteral("  ;/a/x.pdf; ") << QStringList{"/a/x.pdf;:0 x.pdf;"};
    QTest::newRow("empty field") << QString() << QStringList{};
}

void BibTeXEntryDisplayTest::listsAttachments()
{
    QFETCH(QString, file);
    QFETCH(QStringList, attachments);

    // Built without the parser, which would trim the field and clean its value, so the blanks in
    // the rows reach attachments() as written.
    BibTeXEntry entry{QStringLiteral("misc"), QStringLiteral("k"), {{QStringLiteral("file"), file}}, QString()};
    QStringList shown;
    for (const BibTeXAttachment &attachment : entry.attachments())
        shown.append(attachment.id() + QLatin1Char(' ') + attachment.displayName());
    QCOMPARE(shown, attachments);

    // A missing field has to behave like an empty one.
    entry.fields.remove(QStringLiteral("file"));
    QVERIFY(entry.attachments().isEmpty());
}

void BibTeXEntryDisplayTest::flagsDOIAndURLByContent()
{
    // Both fields are present, but a value that is blank after trimming does not count as a DOI or
    // URL.
    const BibTeXEntry blank = parsedEntry(QStringLiteral("@misc{k, doi = { }, url = {}}"));
    QVERIFY(!blank.hasDOI());
    QVERIFY(!blank.hasURL());
    const BibTeXEntry filled = parsedEntry(QStringLiteral("@misc{k, doi = {10.1/x}, url = {https://e.org}}"));
    QVERIFY(filled.hasDOI());
    QVERIFY(filled.hasURL());
    QVERIFY(!parsedEntry(QStringLiteral("@misc{k, title = {T}}")).hasDOI());
}

QTEST_GUILESS_MAIN(BibTeXEntryDisplayTest)
#include "tst_bibtex_entry_display.moc"
