/*
 * Checks that a vault load started before the QApplication exists orders index entries exactly as
 * a later load does. main() writes a small vault, starts the load from a hand-made argument list
 * and only then creates the application, handing the started load to the test object. The first
 * slot compares its outcome with a fixed Swedish order and with a fresh snapshot of the same
 * folder. The second covers argument lists that must start no load.
 */
#include "app/EarlyLaunchVaultLoad.h"

#include "support/TestFiles.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <variant>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Index entry titles whose order tells the user's collation from the root
// one: Swedish puts "Ä" after "Z", the root collation beside "A".
const QStringList titlesOnDisk{QStringLiteral("Zebra"), QStringLiteral("\u00C4pple"), QStringLiteral("item 10"),
    QStringLiteral("Apple"), QStringLiteral("item 9")};
// Also pins number and case handling: "item 9" precedes "item 10", and lower-case "item" sorts
// between "Apple" and "Zebra", neither of which a plain code point comparison gives.
const QStringList swedishOrder{QStringLiteral("Apple"), QStringLiteral("item 9"), QStringLiteral("item 10"),
    QStringLiteral("Zebra"), QStringLiteral("\u00C4pple")};

QString makeVault(const QTemporaryDir &dir)
{
    for (qsizetype i = 0; i < titlesOnDisk.size(); ++i) {
        // The number follows the unsorted list, so entry0.md holds "Zebra": reading files by name
        // cannot yield the expected order by accident.
        write(dir.path() + QStringLiteral("/index/entry%1.md").arg(i),
            ":INDEX:\n\n:END:\n\n# " + titlesOnDisk.at(i).toUtf8() + '\n');
    }
    write(dir.path() + QStringLiteral("/cards/4.md"),
        ":ZETTEL:\n:id: 5B0C1E3A-0000-4000-8000-000000000001\n:type: zettel\n:zettel-id: 4\n:title: Four\n"
        ":END:\n\n# Four\n");
    return dir.path();
}

QStringList indexEntryTitles(const LoadedVault &loaded)
{
    QStringList titles;
    for (const IndexEntry &entry : loaded.index.indexEntries())
        titles.append(entry.title);
    return titles;
}

} // namespace

// The launch vault starts loading before the application object exists;
// its list order must be the one a load made afterwards gives.
class EarlyLaunchVaultLoadTest : public QObject {
    Q_OBJECT

public:
    EarlyLaunchVaultLoadTest(QString vault, std::optional<StartedVaultLoad> started)
        : m_vault(std::move(vault))
        , m_started(std::move(started))
    {
    }

private slots:
    void sortsAsALoadAfterTheApplicationObject()
    {
        QVERIFY(m_started);
        QCOMPARE(m_started->folderURL, m_vault);
        const BackgroundOutcome<LoadedVault> early = m_started->outcome.result();
        QVERIFY(std::holds_alternative<LoadedVault>(early));
        const LoadedVault &earlyLoad = std::get<LoadedVault>(early);
        QCOMPARE(earlyLoad.index.cards().size(), 1);
        QCOMPARE(indexEntryTitles(earlyLoad), swedishOrder);
        // The fixed list above catches both loads falling back to the same wrong order; this
        // comparison catches the early one alone differing.
        QCOMPARE(indexEntryTitles(earlyLoad), indexEntryTitles(loadVaultSnapshot(m_vault, std::nullopt)));
    }

    void noVaultOptionStartsNothing()
    {
        char program[] = "sarvinel";
        char option[] = "--vault";
        // As in a real argv, the count of 2 leaves out the closing null, so the option stands last
        // with no folder after it.
        char *withoutFolder[] = {program, option, nullptr};
        QVERIFY(!startLaunchVaultLoadEarly(2, withoutFolder));
        char *withoutOption[] = {program, nullptr};
        QVERIFY(!startLaunchVaultLoadEarly(1, withoutOption));
    }

private:
    QString m_vault;
    std::optional<StartedVaultLoad> m_started;
};

// The order of main(): the load starts before the application object.
int main(int argc, char *argv[])
{
    // Must precede the load, which takes its collation from the environment; LC_ALL overrides LANG
    // and the other LC_ variables.
    qputenv("LC_ALL", "sv_SE.UTF-8");
    const QTemporaryDir dir;
    const QString vault = makeVault(dir);
    QByteArray program("tst_early_launch_vault_load");
    QByteArray option("--vault");
    // The argument array holds raw pointers into these named byte arrays, so they must outlive the
    // call.
    QByteArray folder = vault.toLocal8Bit();
    char *launchArguments[] = {program.data(), option.data(), folder.data(), nullptr};
    std::optional<StartedVaultLoad> started = startLaunchVaultLoadEarly(3, launchArguments);
    QApplication application(argc, argv);
    EarlyLaunchVaultLoadTest test(vault, std::move(started));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_early_launch_vault_load.moc"
