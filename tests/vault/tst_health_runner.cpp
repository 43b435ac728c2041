/*
 * Runs the complete vault health check on vaults built in temporary folders and compares the
 * report, by section position, with what each vault was given. The tests that claim the check is
 * read-only take a tree() listing once the vault is built and compare it with a second listing
 * after the run. Reports are first reduced by contents() or titles(), since item ids differ from
 * run to run. The last test puts a failing file coordinator in place for its scope, so that the
 * load behind the working index fails.
 */
#include "support/FaultyFileCoordinator.h"
#include "vault/VaultCreation.h"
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
        // Stays empty for folders. Their modification time still gives away an entry added or
        // removed inside them, and for files the time also shows a rewrite with the same bytes.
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
    // QDirIterator promises no order, so two listings can be compared only once sorted.
    result.sort();
    return result;
}

// The findings without their ids and without section borders, in report order, so that two runs
// over the same vault can be compared.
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
    // Some item details contain formatted counts, so the locale is fixed to keep the expected text
    // independent of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void healthyVault();
    void vaultWithEveryProblemIsLeftUnchanged();
    void unreadableVault();
    void workingIndexThatFailsToLoadIsReported();
};

void HealthRunnerTest::healthyVault()
{
    // The tutorial vault is a vault whose files are all in order.
    QTemporaryDir dir;
    const QString v = dir.path() + "/Tutorial";
    createTutorialVault(v);
    // Shown missing beforehand, so the final tree comparison also proves that the check did not
    // create it.
    QVERIFY(!QFileInfo::exists(v + "/bibliography-import"));
    const QStringList before = tree(v);
    // One time is handed to both runs, and checkedAt must return it rather than a clock reading of
    // its own.
    const auto at = QDateTime::currentDateTimeUtc();

    const auto report = runVaultHealthCheck(v, at);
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
    const auto again = runVaultHealthCheck(v, at);
    QVERIFY(again.id != report.id);
    QVERIFY(again.sections[0].items[0].id != report.sections[0].items[0].id);
    QCOMPARE(contents(again), contents(report));
    // Nothing is made for the checks either, such as the hand-off folder.
    QCOMPARE(tree(v), before);
}

void HealthRunnerTest::vaultWithEveryProblemIsLeftUnchanged()
{
    QTemporaryDir dir;
    const QString v = dir.path();
    // A broken link and an unknown citation key, and two cards sharing one UUID.
    write(v + "/cards/1--one.md", ":ZETTEL:\n:id: AB\n:type: zettel\n:zettel-id: 1\n:title: One\n:END:\n\n"
                                  "# One\n\nSee [[7]] and [@zeta].\n");
    // The id differs from AB in case alone, which is enough for a duplicate. The one shared UUID
    // yields two items below.
    write(v + "/cards/2--two.md", ":ZETTEL:\n:id: ab\n:type: zettel\n:zettel-id: 2\n:title: Two\n:END:\n\n# Two\n");
    // Counted on disk by the structure check, left out of the index.
    write(v + "/cards/trash/3--old.md", "old");
    write(v + "/images/p.png", "image");
    // Named as a sync conflict copy of p.png, which exists beside it; this gives the review item
    // in section 1.
    write(v + "/images/p.sync-conflict-20240105-093000-ABCDEF1.png", "other");
    write(v + "/.duduradiduza/bibliography-path.txt", "missing.bib\n");
    // The pool refers to card 9, while the cards here are 1 and 2, so the assembly source counts
    // as missing.
    write(v + "/.duduradiduza/writing-assemblies.json",
          R"({"activeBoardID":"B","boards":[{"id":"B","title":"Essay","pool":[{"zettelIDSnapshot":"9"}]}]})");
    // Defines key a alone, which leaves [@zeta] unknown, and names an attachment that is not on
    // disk.
    write(v + "/bibliography/bibliography.bib", "@book{a, file = {gone.pdf}}");
    write(v + "/bibliography-import/pending-sources.bib", "");
    const QStringList before = tree(v);

    const auto report = runVaultHealthCheck(v, QDateTime::currentDateTimeUtc());

    QCOMPARE(report.sections[0].items[2].detail, QStringLiteral("3 files were read from the cards folder."));
    QCOMPARE(titles(report.sections[1]),
             (QStringList{"Unresolved file versions require review", "Vault files are available"}));
    QCOMPARE(titles(report.sections[2]), (QStringList{"Duplicate card identity", "Duplicate card identity"}));
    QCOMPARE(report.sections[2].items[0].detail, QStringLiteral("Duplicate UUID: AB"));
    QCOMPARE(titles(report.sections[3]), QStringList{"Card link target is missing"});
    QCOMPARE(report.sections[3].items[0].fileURL, std::optional(v + "/cards/1--one.md"));
    QCOMPARE(titles(report.sections[4]),
             (QStringList{"Configured bibliography cannot be found", "Bibliography is readable",
                          "Citation key is missing", "Bibliography attachment is missing",
                          "Pending bibliography handoff is incomplete"}));
    QCOMPARE(titles(report.sections[5]),
             (QStringList{"Working index rebuilt for this check", "Writing Assembly source is missing"}));
    // Passed items such as the available files stand in the same report; they do not soften the
    // overall error.
    QCOMPARE(summarizeHealthReport(report), Status::error);

    // Strictly read-only: nothing created, rewritten, moved or removed.
    QCOMPARE(tree(v), before);
}

void HealthRunnerTest::unreadableVault()
{
    QTemporaryDir dir;
    const QString v = dir.path() + "/missing";
    const auto report = runVaultHealthCheck(v, QDateTime::currentDateTimeUtc());
    QCOMPARE(report.sections[0].items[0].title, QStringLiteral("Vault folder cannot be read"));
    QCOMPARE(report.sections[0].items[0].status, Status::error);
    // With no folder to read, the card sections below report agreement on zero cards; the failure
    // shows in the first two sections.
    QCOMPARE(titles(report.sections[1]), QStringList{"File availability could not be inspected"});
    QCOMPARE(titles(report.sections[2]), QStringList{"Card identities and metadata agree"});
    QCOMPARE(titles(report.sections[3]), QStringList{"Card and local-file references resolve"});
    QVERIFY(!QFileInfo::exists(v));
}

// A failed load must not pass for a vault without cards.
void HealthRunnerTest::workingIndexThatFailsToLoadIsReported()
{
    QTemporaryDir dir;
    write(dir.path() + "/cards/1--one.md", ":ZETTEL:\n:id: U-1\n:type: zettel\n:zettel-id: 1\n:END:\n\nOne.\n");
    testing::FaultyFileCoordinator coordinator(testing::FaultyFileCoordinator::Fault::failWithoutAccess);
    // Declared after the coordinator, so it is destroyed first and the coordinator outlives its
    // use here.
    const ScopedFileCoordinator scope(coordinator);
    const auto report = runVaultHealthCheck(dir.path(), QDateTime::currentDateTimeUtc());
    const VaultHealthCheckItem &first = report.sections.last().items.first();
    QCOMPARE(first.status, Status::error);
    QCOMPARE(first.title, QStringLiteral("Working index could not be rebuilt"));
    QCOMPARE(first.detail, QStringLiteral("The file couldn\u2019t be locked."));
}

// No window system is needed, as this main sets up a QCoreApplication. The moc include supplies
// the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(HealthRunnerTest)
#include "tst_health_runner.moc"
