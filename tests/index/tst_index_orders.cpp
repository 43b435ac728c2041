/*
 * Checks the two sort orders of the index: diagnostics by kind name and then file name, and anchor
 * candidates by falling count and then address. The helpers build short values and reduce the
 * sorted lists to strings for comparison. Both sorts work in place and must be stable, which the
 * tests show with inputs whose ties stand in an order that no other field would give. The main
 * tables run once under each locale in the shared list.
 */
#include "index/AnchorRanking.h"
#include "index/VaultIndexDiagnostic.h"

#include <QLocale>
#include <QtTest>

using namespace sarvinel;

namespace {

using Kind = VaultIndexDiagnostic::Kind;

// The orders must not depend on the process locale: every table runs under
// the C locale (as under LANG=C.UTF-8) and an English one.
const QList<QLocale> locales{QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)};

VaultIndexDiagnostic diagnostic(Kind kind, const QString &fileName, const QString &message = QString())
{
    // The message comes before the file in the struct, unlike in the parameters of this helper.
    return VaultIndexDiagnostic{kind, message, QStringLiteral("/vault/cards/") + fileName};
}

QStringList describe(const QList<VaultIndexDiagnostic> &diagnostics)
{
    QStringList lines;
    // An empty message still leaves the space before it, hence the trailing blank in expected
    // lines such as "brokenCardLink 9.md ".
    for (const VaultIndexDiagnostic &d : diagnostics)
        lines.append(rawValue(d.kind) + u' ' + d.fileURL.mid(d.fileURL.lastIndexOf(u'/') + 1) + u' ' + d.message);
    return lines;
}

ScoredAnchorCandidate candidate(const QString &id, int count, const QString &address)
{
    return ScoredAnchorCandidate{id, QStringLiteral("Matched: x"), count, FolgezettelID::parse(address)};
}

QStringList ids(const QList<ScoredAnchorCandidate> &candidates)
{
    QStringList result;
    for (const ScoredAnchorCandidate &c : candidates)
        result.append(c.cardID);
    return result;
}

} // namespace

class IndexOrdersTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also when a QCOMPARE has left
    // the locale loop early, so a failed run does not pass its locale on.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void diagnosticOrder();
    void diagnosticOrderKeepsProductionOrder();
    void anchorRanking_data();
    void anchorRanking();
};

void IndexOrdersTest::diagnosticOrder()
{
    // Kinds in the order of their names (not their declaration), then file
    // names with numbers read as numbers.
    QList<VaultIndexDiagnostic> incoming;
    const QList<Kind> declared{Kind::duplicateUUID, Kind::duplicateZettelID, Kind::filenameDrawerMismatch,
        Kind::brokenCardLink, Kind::missingArtifactPath, Kind::missingCitationKey, Kind::missingUUID,
        Kind::missingZettelID, Kind::missingTitle, Kind::invalidMetadata};
    for (const Kind kind : declared)
        incoming.append(diagnostic(kind, QStringLiteral("a.md")));
    incoming.append(diagnostic(Kind::brokenCardLink, QStringLiteral("10.md")));
    incoming.append(diagnostic(Kind::brokenCardLink, QStringLiteral("9.md")));
    incoming.append(diagnostic(Kind::brokenCardLink, QStringLiteral("B.md")));

    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        // Each locale gets a fresh copy, because a list sorted in the round before would hide a
        // sort that does nothing.
        QList<VaultIndexDiagnostic> sorted = incoming;
        sortDiagnostics(sorted);
        // Within one kind 9 comes before 10, and a.md before B.md although "B" has the lower
        // character code. The parentheses around the braced list keep its commas from splitting
        // the macro's arguments.
        QCOMPARE(describe(sorted),
            (QStringList{"brokenCardLink 9.md ", "brokenCardLink 10.md ", "brokenCardLink a.md ",
                "brokenCardLink B.md ", "duplicateUUID a.md ", "duplicateZettelID a.md ",
                "filenameDrawerMismatch a.md ", "invalidMetadata a.md ", "missingArtifactPath a.md ",
                "missingCitationKey a.md ", "missingTitle a.md ", "missingUUID a.md ", "missingZettelID a.md "}));
    }
}

void IndexOrdersTest::diagnosticOrderKeepsProductionOrder()
{
    // Equal kind and file name (the same file, or equal names in two
    // folders) keep the order in which the diagnostics were produced.
    QList<VaultIndexDiagnostic> diagnostics{
        diagnostic(Kind::invalidMetadata, QStringLiteral("x.md"), QStringLiteral("second rule")),
        diagnostic(Kind::brokenCardLink, QStringLiteral("x.md"), QStringLiteral("link")),
        VaultIndexDiagnostic{Kind::invalidMetadata, QStringLiteral("third rule"), QStringLiteral("/vault/other/x.md")},
        diagnostic(Kind::invalidMetadata, QStringLiteral("x.md"), QStringLiteral("first rule"))};
    // Neither messages nor folders may break the tie: by message "first rule" would lead, and by
    // full path the file in /vault/other would come last of its kind.
    sortDiagnostics(diagnostics);
    QCOMPARE(describe(diagnostics),
        (QStringList{"brokenCardLink x.md link", "invalidMetadata x.md second rule", "invalidMetadata x.md third rule",
            "invalidMetadata x.md first rule"}));

    QList<VaultIndexDiagnostic> empty;
    sortDiagnostics(empty);
    QVERIFY(empty.isEmpty());
}

void IndexOrdersTest::anchorRanking_data()
{
    QTest::addColumn<QList<ScoredAnchorCandidate>>("incoming");
    QTest::addColumn<QStringList>("ranked");

    QTest::newRow("count first, whatever the address")
        << QList<ScoredAnchorCandidate>{candidate("low", 2, "1"), candidate("high", 3, "99z")}
        << QStringList{"high", "low"};
    // Box order is neither text order nor plain length: 2 comes before 10, and 4z before 4aa. The
    // candidate with the address "x!" goes last.
    QTest::newRow("equal counts in box order")
        << QList<ScoredAnchorCandidate>{candidate("10", 1, "10"), candidate("aa", 1, "4aa"), candidate("z", 1, "4z"),
               candidate("2", 1, "2"), candidate("bad", 1, "x!")}
        << QStringList{"2", "z", "aa", "10", "bad"};
    // Sorting by id would put "first" in front, so this row fails if any step follows the address.
    QTest::newRow("same address keeps incoming order, no file-name step")
        << QList<ScoredAnchorCandidate>{candidate("second", 1, "3"), candidate("first", 1, "3")}
        << QStringList{"second", "first"};
    // A count of 0 does not drop a candidate; the sort only orders.
    QTest::newRow("one") << QList<ScoredAnchorCandidate>{candidate("only", 0, "1")} << QStringList{"only"};
    QTest::newRow("none") << QList<ScoredAnchorCandidate>() << QStringList();
}

void IndexOrdersTest::anchorRanking()
{
    QFETCH(QList<ScoredAnchorCandidate>, incoming);
    QFETCH(QStringList, ranked);
    for (const QLocale &locale : locales) {
        QLocale::setDefault(locale);
        QList<ScoredAnchorCandidate> sorted = incoming;
        sortAnchorCandidates(sorted);
        QCOMPARE(ids(sorted), ranked);
    }
}

QTEST_GUILESS_MAIN(IndexOrdersTest)
#include "tst_index_orders.moc"
