#include "app/SecondaryWindowSessions.h"
#include "assembly/WritingAssemblySession.h"
#include "map/VaultMapSession.h"
#include "support/TestCards.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

VaultIndex indexOf(const QStringList &addresses)
{
    VaultIndexSources sources;
    for (const QString &address : addresses)
        sources.placedCards.append(placedCard(address, QStringLiteral("Card ") + address));
    return buildVaultIndex(std::move(sources));
}

VaultMapVaultLoad refuseLoads(const QString &)
{
    throw std::logic_error("the map must be fed by the workbench, not load by itself");
}

} // namespace

class SecondaryWindowSessionsTest : public QObject {
    Q_OBJECT

private slots:
    // Nothing reaches a session before its window is asked for; then the
    // latest publication arrives whole, and later ones arrive at once.
    void publications_wait_for_the_window_then_follow()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        WritingAssemblySession writingAssembly;
        VaultMapSession vaultMap(refuseLoads);
        SecondaryWindowSessions sessions(writingAssembly, vaultMap);
        const QString pinned = placedCard(QStringLiteral("2")).id;

        sessions.setWritingAssemblyVault(first.path(), indexOf({"1"}), std::nullopt);
        sessions.setVaultMapVault(first.path(), indexOf({"1"}), std::nullopt);
        sessions.setWritingAssemblyVault(second.path(), indexOf({"1", "2"}), std::nullopt);
        sessions.setVaultMapVault(second.path(), indexOf({"1", "2"}), std::nullopt);
        sessions.setVaultMapPinnedCardIDs({pinned});
        QVERIFY(!writingAssembly.vaultURL());
        QVERIFY(!vaultMap.vaultURL());

        sessions.followVaultMap();
        QCOMPARE(vaultMap.vaultURL(), std::optional<QString>(second.path()));
        QCOMPARE(vaultMap.vaultIndex().cards().size(), 2);
        QCOMPARE(vaultMap.pinnedCardIDs(), QSet<QString>{pinned});
        QVERIFY(!writingAssembly.vaultURL());

        sessions.followWritingAssembly();
        QCOMPARE(writingAssembly.vaultURL(), std::optional<QString>(second.path()));
        QCOMPARE(writingAssembly.vaultIndex().cards().size(), 2);

        sessions.setVaultMapVault(first.path(), indexOf({"1"}), std::nullopt);
        sessions.setWritingAssemblyVault(first.path(), indexOf({"1"}), std::nullopt);
        sessions.setVaultMapPinnedCardIDs({});
        QCOMPARE(vaultMap.vaultURL(), std::optional<QString>(first.path()));
        QVERIFY(vaultMap.pinnedCardIDs().isEmpty());
        QCOMPARE(writingAssembly.vaultURL(), std::optional<QString>(first.path()));
        writingAssembly.waitForPersistence();
    }
};

QTEST_MAIN(SecondaryWindowSessionsTest)
#include "tst_secondary_window_sessions.moc"
