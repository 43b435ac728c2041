/*
 * Checks that references taken from a card are classified, resolved, labelled and identified as
 * the rows and literals here spell out. Two of the tests are table-driven: Qt Test runs the slot
 * ending in _data first, then calls the slot of the same name once for each row, with the columns
 * fetched by name. The remaining tests build references by hand and compare their label, their id
 * text, their equality and their hash. The tests share no state, so they can run in any order or
 * alone.
 */
#include "model/CardReferences.h"

#include <QSet>
#include <QtTest>

using namespace sarvinel;

namespace {

// Builds an image reference whose raw text is put together from the other two texts, so
// artifact("a.png") has the raw text ![](a.png). Both texts go into a single arg() call, which
// fills the place markers in one pass; with two chained calls the %20 in a destination could
// itself be taken for a marker. A test that needs another kind has to overwrite both kind and
// rawText.
ArtifactReference artifact(const QString &destination, const QString &label = QString(),
                           int occurrence = 0)
{
    ArtifactReference reference;
    reference.kind = ArtifactReference::Kind::image;
    reference.label = label;
    reference.destination = destination;
    reference.rawText = QStringLiteral("![%1](%2)").arg(label, destination);
    reference.occurrence = occurrence;
    return reference;
}

} // namespace

class CardReferencesTest : public QObject {
    Q_OBJECT

private slots:
    void isLocalFile_data();
    void isLocalFile();
    void resolveArtifactURL_data();
    void resolveArtifactURL();
    void displayLabels();
    void identities();
    void emptyEqualsAnyReferencesWithoutEntries();
};

void CardReferencesTest::isLocalFile_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("local");

    QTest::newRow("web address") << QStringLiteral("https://example.org/a.png") << false;
    QTest::newRow("mail address") << QStringLiteral("mailto:a@example.org") << false;
    QTest::newRow("fragment") << QStringLiteral("#section") << false;
    QTest::newRow("scheme-relative") << QStringLiteral("//example.org/a.png") << false;
    // The test trims first, so leading blanks do not hide a scheme.
    QTest::newRow("blanks before scheme") << QStringLiteral("  \thttp://x") << false;
    QTest::newRow("line end before fragment") << QStringLiteral("\n#top") << false;
    // One letter and a colon already have the form of a URL scheme, so a path with a drive letter
    // is expected to be not local.
    QTest::newRow("drive letter counts as scheme") << QStringLiteral("C:\\docs\\a.pdf") << false;
    QTest::newRow("relative image") << QStringLiteral("images/my%20photo.png") << true;
    QTest::newRow("absolute path") << QStringLiteral("/home/a/b.pdf") << true;
    QTest::newRow("parent folder") << QStringLiteral("../b.pdf") << true;
    // A scheme has to begin with a letter, so the colon after "1http" does not make this an
    // address.
    QTest::newRow("digit first is no scheme") << QStringLiteral("1http:x") << true;
    // The slash comes before the colon and cannot be part of a scheme, so "notes/a" is not read as
    // one.
    QTest::newRow("colon later in a path") << QStringLiteral("notes/a:b.md") << true;
}

void CardReferencesTest::isLocalFile()
{
    QFETCH(QString, destination);
    QFETCH(bool, local);
    QCOMPARE(artifact(destination).isLocalFile(), local);
}

void CardReferencesTest::resolveArtifactURL_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("resolved");

    // The expected paths start with /vault/cards because that is the folder of the card path the
    // test passes in.
    QTest::newRow("percent-encoded blank") << QStringLiteral("images/my%20photo.png")
                                           << QStringLiteral("/vault/cards/images/my photo.png");
    // C3 A9 is the UTF-8 form of é, so the decoded bytes have to be read together as UTF-8 and not
    // one by one.
    QTest::newRow("encoded non-ASCII") << QStringLiteral("%C3%A9t%C3%A9.png")
                                       << QStringLiteral("/vault/cards/\u00E9t\u00E9.png");
    QTest::newRow("parent folder") << QStringLiteral("../images/a.png")
                                   << QStringLiteral("/vault/images/a.png");
    // Relative paths are tidied after joining: "./" goes and "x/.." cancels out, which leaves
    // a.png directly in the card's folder.
    QTest::newRow("dot components") << QStringLiteral("./x/../a.png")
                                    << QStringLiteral("/vault/cards/a.png");
    // Unlike a relative destination, an absolute one is not tidied, so its ".." stays in the
    // result.
    QTest::newRow("absolute keeps dot-dot") << QStringLiteral("/data/../b.pdf")
                                            << QStringLiteral("/data/../b.pdf");
    // Leaving the path untidied does not mean leaving it undecoded: %20 still becomes a blank.
    QTest::newRow("absolute percent-decoded") << QStringLiteral("/data/a%20b.pdf")
                                              << QStringLiteral("/data/a b.pdf");
    // A lone percent sign is no valid encoding: the text is used as written.
    QTest::newRow("lone percent") << QStringLiteral("images/50%.png")
                                  << QStringLiteral("/vault/cards/images/50%.png");
    // One bad escape leaves the text as it stands; zz are not hexadecimal digits.
    QTest::newRow("bad hex") << QStringLiteral("a%zzb.png") << QStringLiteral("/vault/cards/a%zzb.png");
    // Decodes to a byte that is not UTF-8 on its own.
    QTest::newRow("invalid UTF-8") << QStringLiteral("a%FF.png") << QStringLiteral("/vault/cards/a%FF.png");
    // Not trimmed: the blank stays part of the file name.
    QTest::newRow("leading blank kept") << QStringLiteral(" a.png") << QStringLiteral("/vault/cards/ a.png");
}

void CardReferencesTest::resolveArtifactURL()
{
    QFETCH(QString, destination);
    QFETCH(QString, resolved);
    // The namespace has to be written out: inside the class the bare name finds the test slot,
    // which hides the free function. Of the card path only the folder matters for relative
    // destinations; the file name 4a--title.md appears in none of the results.
    QCOMPARE(sarvinel::resolveArtifactURL(destination, QStringLiteral("/vault/cards/4a--title.md")),
             resolved);
}

void CardReferencesTest::displayLabels()
{
    // Without a label the destination is shown. A label made only of blanks, tabs or line ends
    // counts as no label, and any other label is shown trimmed.
    QCOMPARE(artifact(QStringLiteral("a.png")).displayLabel(), QStringLiteral("a.png"));
    QCOMPARE(artifact(QStringLiteral("a.png"), QStringLiteral(" \t ")).displayLabel(),
             QStringLiteral("a.png"));
    QCOMPARE(artifact(QStringLiteral(" a.png"), QStringLiteral("\n")).displayLabel(),
             QStringLiteral(" a.png")); // the destination as stored
    QCOMPARE(artifact(QStringLiteral("a.png"), QStringLiteral("  Photo \n")).displayLabel(),
             QStringLiteral("Photo"));

    // The label of a card link is optional, so there are two ways to have nothing to show: no
    // value at all, and a value that is blank. Both fall back to the card's identifier.
    CardLinkReference link{QStringLiteral("4a"), std::nullopt, QStringLiteral("[[4a]]"), 0};
    QCOMPARE(link.displayLabel(), QStringLiteral("4a"));
    link.label = QStringLiteral("   ");
    QCOMPARE(link.displayLabel(), QStringLiteral("4a"));
    link.label = QStringLiteral(" On trees ");
    QCOMPARE(link.displayLabel(), QStringLiteral("On trees"));
}

void CardReferencesTest::identities()
{
    const CardLinkReference link{QStringLiteral("4a"), QStringLiteral("Trees"),
                                 QStringLiteral("[[4a|Trees]]"), 2};
    // The id joins target, label, raw text and occurrence with colons. The parts are not escaped,
    // so the text serves to compare references and cannot be split back reliably.
    QCOMPARE(link.id(), QStringLiteral("4a:Trees:[[4a|Trees]]:2"));
    const CardLinkReference bare{QStringLiteral("4a"), std::nullopt, QStringLiteral("[[4a]]"), 0};
    // An absent label still keeps its place as an empty part, hence the two colons in a row.
    QCOMPARE(bare.id(), QStringLiteral("4a::[[4a]]:0"));

    const CitationReference citation{QStringLiteral("smith2020"), QStringLiteral("p. 12"),
                                     QStringLiteral("[@smith2020, p. 12]"), 1};
    QCOMPARE(citation.id(), QStringLiteral("smith2020:p. 12:[@smith2020, p. 12]:1"));

    // Destination before label, the reverse of the field order.
    ArtifactReference link2 = artifact(QStringLiteral("https://x.org"), QStringLiteral("X"), 3);
    // The helper produced an image, so the kind and the raw text are changed to those of a link;
    // the id starts with the name of the kind.
    link2.kind = ArtifactReference::Kind::link;
    link2.rawText = QStringLiteral("[X](https://x.org)");
    QCOMPARE(link2.id(), QStringLiteral("link:https://x.org:X:[X](https://x.org):3"));

    // The same image twice: occurrence keeps the two apart.
    const ArtifactReference first = artifact(QStringLiteral("a.png"), QString(), 0);
    const ArtifactReference second = artifact(QStringLiteral("a.png"), QString(), 1);
    QCOMPARE(first.id(), QStringLiteral("image:a.png::![](a.png):0"));
    QVERIFY(first.id() != second.id());
    QVERIFY(first != second);
    // Three values go in and two stay, because the repeated first one is recognised by its hash
    // and by equality.
    QCOMPARE(QSet<ArtifactReference>({first, second, first}).size(), 2);

    // An absent label differs from an empty one in equality and hashing,
    // although both give the same id text.
    CardLinkReference emptyLabel = bare;
    // Assigning a null string still gives the optional a value, so the label is now present and
    // empty, while in bare it is absent.
    emptyLabel.label = QString();
    QVERIFY(emptyLabel != bare);
    QCOMPARE(emptyLabel.id(), bare.id());
    // Unequal values are in general allowed to share a hash, so this asks for more than QSet
    // needs: whether a label is present must itself enter the hash.
    QVERIFY(qHash(emptyLabel) != qHash(bare));
}

void CardReferencesTest::emptyEqualsAnyReferencesWithoutEntries()
{
    QCOMPARE(CardReferences::empty, CardReferences());
    CardReferences references;
    // Reserving gives the list capacity but no entries. Neither equality nor the hash may depend
    // on capacity, or a set of references that found nothing would differ from the shared empty
    // value.
    references.cardLinks.reserve(4);
    QCOMPARE(references, CardReferences::empty);
    QCOMPARE(qHash(references), qHash(CardReferences::empty));
    // A single entry in one of the lists is enough to make the value differ from the empty one.
    references.citationReferences.append(CitationReference{QStringLiteral("k"), std::nullopt,
                                                           QStringLiteral("[@k]"), 0});
    QVERIFY(references != CardReferences::empty);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(CardReferencesTest)
#include "tst_card_references.moc"
