/*
 * Checks the health report as a whole: the report made when no vault is open, the reduction of a
 * report to one overall status, the text names of kinds and statuses, and the conversion of index
 * diagnostics into items. Diagnostics are built by hand and passed straight to the section checks,
 * so no index or vault folder is needed. The identity and reference checks receive the same list
 * and each picks out the kinds that belong to it.
 */
#include "vault/health/VaultDiagnosticHealth.h"
#include "vault/health/VaultHealthReport.h"

#include <QtTest>

using namespace sarvinel;

using Status = VaultHealthCheckItem::Status;
using Kind = VaultHealthSection::Kind;
using DiagnosticKind = VaultIndexDiagnostic::Kind;

namespace {

// Builds a report with all six sections, even when there are few statuses or none, and deals the
// items out in turn. With eight statuses, the last one (index 7) becomes the second item of
// section 1.
VaultHealthReport reportWith(const QList<Status> &statuses)
{
    VaultHealthReport report{QUuid::createUuid(), QStringLiteral("/v"), QDateTime::currentDateTimeUtc(), {}};
    for (const auto kind : VaultHealthSection::allKinds())
        report.sections.append(VaultHealthSection{kind, {}});
    // Spread the items over the sections so the summary must look at all of them.
    for (qsizetype i = 0; i < statuses.size(); ++i)
        report.sections[i % 6].items.append(VaultHealthCheckItem::make(statuses[i], QStringLiteral("t"), QString()));
    return report;
}

// Gives the titles in item order, so one comparison also catches surplus or reordered items.
QStringList titles(const VaultHealthSection &section)
{
    QStringList result;
    for (const auto &item : section.items)
        result.append(item.title);
    return result;
}

} // namespace

class HealthReportTest : public QObject {
    Q_OBJECT

private slots:
    void noVaultReport();
    void summary_data();
    void summary();
    void rawValuesRoundTrip();
    void diagnosticItemRule();
    void identityAndReferenceSections_data();
    void identityAndReferenceSections();
};

void HealthReportTest::noVaultReport()
{
    // A fixed time shows that the report takes over the given moment instead of reading the clock.
    const auto at = QDateTime(QDate(2026, 12, 13), QTime(18, 3, 57), Qt::UTC);
    const auto report = makeNoVaultHealthReport(at);
    QVERIFY(!report.vaultURL);
    QCOMPARE(report.checkedAt, at);
    QCOMPARE(report.sections.size(), 6);
    QCOMPARE(summarizeHealthReport(report), Status::error);

    const auto &structure = report.sections.first();
    QCOMPARE(structure.kind, Kind::structure);
    QCOMPARE(structure.items.size(), 1);
    QCOMPARE(structure.items[0].status, Status::error);
    QCOMPARE(structure.items[0].title, QStringLiteral("No vault is open"));
    QCOMPARE(structure.items[0].detail, QStringLiteral("Open a vault before running its health check."));
    QVERIFY(!structure.items[0].fileURL);

    // value(0) is safe on an empty list; the size check in the loop then reports the missing item.
    const QUuid sharedID = report.sections[1].items.value(0).id;
    // Starts at 1 because section 0, the structure section, holds the error checked above. The
    // order has to follow allKinds().
    for (qsizetype i = 1; i < 6; ++i) {
        const auto &section = report.sections[i];
        QCOMPARE(section.kind, VaultHealthSection::allKinds()[i]);
        QCOMPARE(section.items.size(), 1);
        // A passed item, not a warning, that all five sections share.
        QCOMPARE(section.items[0].status, Status::passed);
        QCOMPARE(section.items[0].title, QStringLiteral("Not checked"));
        QCOMPARE(section.items[0].detail, QStringLiteral("This category requires an open vault."));
        QCOMPARE(section.items[0].id, sharedID);
    }
    // The report id is new on each call, even for the same moment, while the item id is shared
    // within one report.
    QVERIFY(makeNoVaultHealthReport(at).id != report.id);
}

void HealthReportTest::summary_data()
{
    QTest::addColumn<QList<Status>>("statuses");
    QTest::addColumn<Status>("expected");
    // Having nothing to report counts as passed, so empty sections do not lower the result.
    QTest::newRow("no items") << QList<Status>{} << Status::passed;
    QTest::newRow("all passed") << QList<Status>{Status::passed, Status::passed} << Status::passed;
    QTest::newRow("one warning") << QList<Status>{Status::passed, Status::warning, Status::passed} << Status::warning;
    // The warnings come at indexes 0, 2 and 4 and the error last, as the second item of section 1.
    // A summary that stopped at the first warning, or looked only at the first item of a section,
    // would miss it.
    QTest::newRow("error wins over warnings")
        << QList<Status>{Status::warning, Status::passed, Status::warning, Status::passed, Status::warning,
                         Status::passed, Status::passed, Status::error}
        << Status::error;
}

void HealthReportTest::summary()
{
    QFETCH(QList<Status>, statuses);
    QFETCH(Status, expected);
    QCOMPARE(summarizeHealthReport(reportWith(statuses)), expected);
}

// Fixes the exact text of each section kind as well as the way back, so renaming an enumerator
// cannot silently change these strings.
void HealthReportTest::rawValuesRoundTrip()
{
    QStringList names;
    for (const auto kind : VaultHealthSection::allKinds()) {
        names.append(rawValue(kind));
        QCOMPARE(healthSectionKindFromRawValue(rawValue(kind)), kind);
    }
    QCOMPARE(names, (QStringList{"structure", "synchronization", "identity", "references", "bibliography",
                                 "derivedState"}));
    // The lookup is case-sensitive, and unknown text gives an empty optional instead of a default
    // kind.
    QVERIFY(!healthSectionKindFromRawValue(QStringLiteral("Structure")));
    QCOMPARE(healthStatusFromRawValue(QStringLiteral("warning")), Status::warning);
    QVERIFY(!healthStatusFromRawValue(QStringLiteral("failed")));
}

void HealthReportTest::diagnosticItemRule()
{
    const VaultIndexDiagnostic diagnostic{DiagnosticKind::missingUUID,
                                          QStringLiteral("Placed card is missing an `id` drawer field."),
                                          QStringLiteral("/v/cards/4a--x.md")};
    // The status comes from the caller and not from the diagnostic's kind. The title depends on
    // the kind, and the detail is the message with its backticks removed.
    const auto item = makeDiagnosticItem(diagnostic, Status::error);
    QCOMPARE(item.title, QStringLiteral("Card identity is missing"));
    QCOMPARE(item.detail, QStringLiteral("Placed card is missing an id drawer field."));
    QCOMPARE(item.fileURL, std::optional<QString>(QStringLiteral("/v/cards/4a--x.md")));
    QCOMPARE(item.status, Status::error);

    // Every kind has a title of its own.
    const QStringList kinds{"duplicateUUID", "duplicateZettelID", "filenameDrawerMismatch", "brokenCardLink",
                            "missingArtifactPath", "missingCitationKey", "missingUUID", "missingZettelID",
                            "missingTitle", "invalidMetadata"};
    // Titles go into a set, so two kinds with the same title would leave it smaller than the list
    // of kinds.
    QSet<QString> itemTitles;
    for (const auto &name : kinds) {
        const auto kind = diagnosticKindFromRawValue(name);
        // Has to come before the dereference below; the message names the kind that was not
        // recognised.
        QVERIFY2(kind, qPrintable(name));
        itemTitles.insert(healthItemTitleForDiagnosticKind(*kind));
    }
    QCOMPARE(itemTitles.size(), kinds.size());
    // Catches a kind without a title, which the size check alone would let through if only one
    // were empty.
    QVERIFY(!itemTitles.contains(QString()));
}

void HealthReportTest::identityAndReferenceSections_data()
{
    QTest::addColumn<QList<VaultIndexDiagnostic>>("diagnostics");
    QTest::addColumn<QStringList>("identity");
    QTest::addColumn<QStringList>("references");
    // Message and file are the same for all diagnostics, so the kind alone decides which section
    // an item lands in.
    const auto d = [](DiagnosticKind kind) {
        return VaultIndexDiagnostic{kind, QStringLiteral("m"), QStringLiteral("/v/cards/a.md")};
    };
    const QString identityPassed = QStringLiteral("Card identities and metadata agree");
    const QString referencesPassed = QStringLiteral("Card and local-file references resolve");
    QTest::newRow("none") << QList<VaultIndexDiagnostic>{} << QStringList{identityPassed}
                          << QStringList{referencesPassed};
    QTest::newRow("one broken link") << QList{d(DiagnosticKind::brokenCardLink)} << QStringList{identityPassed}
                                     << QStringList{"Card link target is missing"};
    // Of the five diagnostics, missingArtifactPath goes to the references and the other four to
    // identity, in their given order. The two equal duplicateUUID entries stay two items.
    QTest::newRow("list order, no merging")
        << QList{d(DiagnosticKind::missingTitle), d(DiagnosticKind::missingArtifactPath),
                 d(DiagnosticKind::invalidMetadata), d(DiagnosticKind::duplicateUUID), d(DiagnosticKind::duplicateUUID)}
        << QStringList{"Card title is missing", "Card metadata is not valid", "Duplicate card identity",
                       "Duplicate card identity"}
        << QStringList{"Local file is missing"};
    // A missing citation key is reported in neither section, so both still show their passed item.
    QTest::newRow("citation keys belong elsewhere")
        << QList{d(DiagnosticKind::missingCitationKey)} << QStringList{identityPassed} << QStringList{referencesPassed};
}

void HealthReportTest::identityAndReferenceSections()
{
    QFETCH(QList<VaultIndexDiagnostic>, diagnostics);
    QFETCH(QStringList, identity);
    QFETCH(QStringList, references);
    const auto identitySection = checkIdentityHealth(diagnostics);
    const auto referenceSection = checkReferenceHealth(diagnostics);
    QCOMPARE(identitySection.kind, Kind::identity);
    QCOMPARE(referenceSection.kind, Kind::references);
    QCOMPARE(titles(identitySection), identity);
    QCOMPARE(titles(referenceSection), references);

    // The diagnostics used here carry a file and the passed item has none, so the file's presence
    // tells which case applies. Reading items[0] relies on the title comparison above, which has
    // already failed if the list is empty.
    const bool identityFound = identitySection.items[0].fileURL.has_value();
    // Identity findings are errors, while reference findings, checked below, are only warnings.
    // The status must be the same throughout a section, so a passed item never stands beside a
    // finding.
    for (const auto &item : identitySection.items)
        QCOMPARE(item.status, identityFound ? Status::error : Status::passed);
    const bool referenceFound = referenceSection.items[0].fileURL.has_value();
    for (const auto &item : referenceSection.items)
        QCOMPARE(item.status, referenceFound ? Status::warning : Status::passed);
    if (!identityFound)
        QCOMPARE(identitySection.items[0].detail,
                 QStringLiteral("No duplicate identities, address conflicts, filename mismatches, or missing "
                                "required fields were found."));
    if (!referenceFound)
        QCOMPARE(referenceSection.items[0].detail,
                 QStringLiteral("No broken card links or missing local artifacts and images were found."));
}

// Runs without a GUI application. The generated .moc file is included after the class it
// describes.
QTEST_GUILESS_MAIN(HealthReportTest)
#include "tst_health_report.moc"
