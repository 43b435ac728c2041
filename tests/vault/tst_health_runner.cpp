#include "vault/health/VaultHealthCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

using Status = VaultHealthCheckItem::Status;

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every entry below the folder, hidden ones included, with its size, time and content hash.
QStringList tree(const QString &folder)
{
    QStringList result;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QByteArray hash;
        if (info.isFile()) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        }
        result.append(QStringLiteral("%1 %2 %3 %4")
                          .arg(info.filePath())
                          .arg(info.size())
                          .arg(info.lastModified().toMSecsSinceEpoch())
                          .arg(QString::fromLatin1(hash)));
    }
    result.sort();
    return result;
}

QList<std::tuple<Status, QString, QString, std::optional<QString>>> contents(const VaultHealthReport &report)
{
    QList<std::tuple<Status, QString, QString, std::optional<QString>>> result;
    for (const auto &section : report.sections) {
        for (const auto &item : section.items)
            result.append({item.status, item.title, item.detail, item.fileURL});
    }
    return result;
}

QStringList titles(const VaultHealthSection &section)
{
    QStringList result;
    for (const auto &item : section.items)
        result.append(item.title);
    return result;
}

} // namespace

class HealthRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void healthyVault();
    void vaultWithEveryProblemIsLeftUnchanged();
    void unreadableVault();
};

void HealthRunnerTest::healthyVault()
{
    QTemporaryDir dir;
    const QString v = dir.path();
    write(v + "/cards/1--one.md", "card");
    VaultHealthServices services;
    services.inspectStatus = [](const QString &) { return VaultHealthStatusFacts{true, true, 1}; };
    services.loadWorkingIndex = [](const QString &) { return VaultHealthIndexFacts{}; };
    const auto at = QDateTime::currentDateTimeUtc();

    const auto report = runVaultHealthCheck(v, at, services);
    QCOMPARE(report.vaultURL, std::optional(v));
    QCOMPARE(report.checkedAt, at);
    QList<VaultHealthSection::Kind> kinds;
    for (const auto &section : report.sections) {
        kinds.append(section.kind);
        for (const auto &item : section.items)
            QVERIFY2(item.status == Status::passed, qPrintable(item.title));
    }
    QCOMPARE(kinds, VaultHealthSection::allKinds());
    QCOMPARE(summarizeHealthReport(report), Status::passed);

    // A second run reads afresh: same findings, new ids.
    const auto again = runVaultHealthCheck(v, at, services);
    QVERIFY(again.id != report.id);
    QVERIFY(again.sections[0].items[0].id != report.sections[0].items[0].id);
    QCOMPARE(contents(again), contents(report));
}

void HealthRunnerTest::vaultWithEveryProblemIsLeftUnchanged()
{
    QTemporaryDir dir;
    const QString v = dir.path();
    write(v + "/cards/1--one.md", "card");
    write(v + "/cards/1--one.sync-conflict-20240105-093000-ABCDEF1.md", "other");
    write(v + "/.duduradiduza/bibliography-path.txt", "missing.bib\n");
    write(v + "/.duduradiduza/writing-assemblies.json",
          R"({"activeBoardID":"B","boards":[{"id":"B","title":"Essay","pool":[{"zettelIDSnapshot":"9"}]}]})");
    write(v + "/bibliography/bibliography.bib", "@book{a, file = {gone.pdf}}");
    write(v + "/bibliography-import/pending-sources.bib", "");
    const QStringList before = tree(v);

    VaultHealthServices services;
    QStringList calls;
    services.inspectStatus = [&](const QString &url) {
        calls.append("status " + url);
        return VaultHealthStatusFacts{true, true, 2};
    };
    services.loadWorkingIndex = [&](const QString &url) {
        calls.append("index " + url);
        VaultHealthIndexFacts index;
        index.diagnostics = {{"brokenCardLink", "Card link `[[7]]` has no target.", url + "/cards/1--one.md"},
                             {"duplicateUUID", "Duplicate UUID: AB", url + "/cards/1--one.md"},
                             {"missingCitationKey", "Missing key", url + "/cards/1--one.md"}};
        index.bibliographyFileURL = url + "/bibliography/bibliography.bib";
        index.bibliographyKeyCount = 1;
        index.sortedEntries = {{"a", *index.bibliographyFileURL, {"gone.pdf"}}};
        return index;
    };
    const auto report = runVaultHealthCheck(v, QDateTime::currentDateTimeUtc(), services);
    QCOMPARE(calls, (QStringList{"status " + v, "index " + v}));

    QCOMPARE(titles(report.sections[1]),
             (QStringList{"Unresolved file versions require review", "Vault files are available"}));
    QCOMPARE(titles(report.sections[2]), QStringList{"Duplicate card identity"});
    QCOMPARE(report.sections[3].items.value(0).detail, QStringLiteral("Card link [[7]] has no target."));
    QCOMPARE(titles(report.sections[4]),
             (QStringList{"Configured bibliography cannot be found", "Bibliography is readable",
                          "Citation key is missing", "Bibliography attachment is missing",
                          "Pending bibliography handoff is incomplete"}));
    QCOMPARE(titles(report.sections[5]),
             (QStringList{"Working index rebuilt for this check", "Writing Assembly source is missing"}));
    QCOMPARE(summarizeHealthReport(report), Status::error);

    // Strictly read-only: nothing created, rewritten, moved or removed.
    QCOMPARE(tree(v), before);
}

void HealthRunnerTest::unreadableVault()
{
    QTemporaryDir dir;
    const QString v = dir.path() + "/missing";
    VaultHealthServices services;
    services.inspectStatus = [](const QString &) { return VaultHealthStatusFacts{}; };
    services.loadWorkingIndex = [](const QString &) { return VaultHealthIndexFacts{}; };
    const auto report = runVaultHealthCheck(v, QDateTime::currentDateTimeUtc(), services);
    QCOMPARE(report.sections[0].items[0].title, QStringLiteral("Vault folder cannot be read"));
    QCOMPARE(report.sections[0].items[0].status, Status::error);
    QCOMPARE(titles(report.sections[1]), QStringList{"File availability could not be inspected"});
    QCOMPARE(titles(report.sections[2]), QStringList{"Card identities and metadata agree"});
    QCOMPARE(titles(report.sections[3]), QStringList{"Card and local-file references resolve"});
    QVERIFY(!QFileInfo::exists(v));
}

QTEST_GUILESS_MAIN(HealthRunnerTest)
#include "tst_health_runner.moc"
