/*
 * Checks scanArtifactLinks against a regular expression that acts as the oracle for Markdown links
 * and images. Fixed rows, random strings and generated vault files go through both, and the
 * resulting shape lists must be equal, offsets included. The rows also state the expected matches
 * as text, so an error shared by scan and expression still shows. A last case sends one very long
 * line through the full profile parse.
 */
#include "../../bench/VaultGenerator.h"

#include "model/ArtifactLinkScan.h"
#include "model/ZettelMarkdownProfile.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace sarvinel;

namespace {

// The expression the scan replaces. Its matches are what links and images
// have always been; the scan must find exactly the same ones.
QList<ArtifactLinkShape> expressionMatches(const QString &text)
{
    // Neither label nor destination may cross CR or LF; the label may be empty, the destination
    // may not. A label may hold further "[" characters, so a match begins at the earliest opener
    // that works.
    static const QRegularExpression artifact(QStringLiteral(R"((!)?\[([^\]\r\n]*)\]\(([^)\r\n]+)\))"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QList<ArtifactLinkShape> shapes;
    QRegularExpressionMatchIterator matches = artifact.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Ends are exclusive: in "a [x](u) b" the shape spans 2 to 8, its label 3 to 4 and its
        // destination 6 to 7. Group 1 has length 0 without a "!", which makes the shape a link.
        shapes.append(ArtifactLinkShape{match.capturedStart(0), match.capturedEnd(0), match.capturedLength(1) > 0,
                                        match.capturedStart(2), match.capturedEnd(2), match.capturedStart(3),
                                        match.capturedEnd(3)});
    }
    return shapes;
}

// Joins the matched source texts; no shapes give an empty string, which is what rows without links
// expect.
QString dump(const QString &text, const QList<ArtifactLinkShape> &shapes)
{
    QStringList parts;
    for (const ArtifactLinkShape &s : shapes)
        parts << text.mid(s.start, s.end - s.start);
    return parts.join(u" | ");
}

} // namespace

class ArtifactLinkScanTest : public QObject {
    Q_OBJECT

private slots:
    void linkShapes_data();
    void linkShapes();
    void sameMatchesAsTheExpressionOnRandomText();
    void sameMatchesAsTheExpressionOnGeneratedVaults();
    void longLineOfImageOpenersParsesAtOnce();
};

void ArtifactLinkScanTest::linkShapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("links");
    QTest::newRow("link and image") << "a [x](u) b ![y](v.png)" << "[x](u) | ![y](v.png)";
    QTest::newRow("empty label") << "[](u)" << "[](u)";
    QTest::newRow("empty destination") << "[x]() [y](z)" << "[y](z)";
    QTest::newRow("bang without bracket") << "!x [a](b)" << "[a](b)";
    QTest::newRow("double bang") << "!![a](b)" << "![a](b)";
    QTest::newRow("label ends at the first bracket") << "[a]b](c)" << "";
    QTest::newRow("nested opener restarts") << "[a[b](c)" << "[a[b](c)";
    QTest::newRow("destination ends at the first parenthesis") << "[a](b (c) d)" << "[a](b (c)";
    QTest::newRow("line end in label") << "[a\nb](c) [d](e)" << "[d](e)";
    QTest::newRow("line end in destination") << "[a](b\r) ![c](d)" << "![c](d)";
    QTest::newRow("space before parenthesis") << "[a] (b)" << "";
    QTest::newRow("adjacent links") << "[a](b)[c](d)![e](f)" << "[a](b) | [c](d) | ![e](f)";
    // The first match consumes the inner "[c](d)", so that is not reported separately.
    QTest::newRow("opener inside a destination") << "[a](b[c](d)" << "[a](b[c](d)";
    QTest::newRow("unclosed openers belong to the label") << "![![![a](b)" << "![![![a](b)";
    QTest::newRow("other line ends belong to labels") << "[a\u2028b](c\u0085d)" << "[a\u2028b](c\u0085d)";
    QTest::newRow("surrogate pairs") << "[\U0001F4DA](\U0001F4DA.png)" << "[\U0001F4DA](\U0001F4DA.png)";
}

void ArtifactLinkScanTest::linkShapes()
{
    QFETCH(QString, text);
    QFETCH(QString, links);
    const QList<ArtifactLinkShape> found = scanArtifactLinks(text);
    QCOMPARE(found, expressionMatches(text));
    QCOMPARE(dump(text, found), links);
}

void ArtifactLinkScanTest::sameMatchesAsTheExpressionOnRandomText()
{
    // Texts over the characters that matter, where shapes mix and overlap.
    static const char16_t alphabet[] = u"![]()\n\r a";
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    QRandomGenerator random(43);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = random.bounded(40);
        // The array's size counts its terminating NUL; subtracting 1 keeps the index within the
        // nine real characters, 0 to 8.
        for (int i = 0; i < length; ++i)
            text.append(QChar(alphabet[random.bounded(int(std::size(alphabet)) - 1)]));
        QCOMPARE(scanArtifactLinks(text), expressionMatches(text));
    }
}

void ArtifactLinkScanTest::sameMatchesAsTheExpressionOnGeneratedVaults()
{
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        for (const bench::GeneratedFile &file : bench::generateVault(300, seed).cardFiles)
            QCOMPARE(scanArtifactLinks(file.text), expressionMatches(file.text));
    }
}

void ArtifactLinkScanTest::longLineOfImageOpenersParsesAtOnce()
{
    // The reproducer, small: one line of "![" stalled the load (260 KB took
    // 29 s, growing with the square of the length; bench_hostile_inputs
    // measures the large sizes). A link at its end takes the whole line as
    // its label.
    const QString line = QStringLiteral("![").repeated(20000) + QStringLiteral("[a](b)");
    const CardReferences references = ZettelMarkdownProfile::parse(line).references;
    // A failed QCOMPARE returns from the test, so first() below is not reached on an empty list.
    QCOMPARE(references.artifactReferences.size(), 1);
    QCOMPARE(references.artifactReferences.first().rawText, line);
}

// Runs with a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ArtifactLinkScanTest)
#include "tst_artifact_link_scan.moc"
