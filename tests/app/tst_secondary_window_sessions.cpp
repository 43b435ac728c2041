/*
 * Checks how vault indexes published by a workbench reach the Writing Assembly and Vault Map
 * sessions, and how requests to focus or open a card pass between the map and the workbench. The
 * first test publishes hand-built indexes straight into a SecondaryWindowSessions; the later ones
 * give one to a Workbench on a temporary vault. Those later tests share the process-wide map
 * session, so what one leaves in it is still there for the next. Calling followVaultMap or
 * followWritingAssembly plays the part of that window being opened.
 */
#include "app/SecondaryWindowSessions.h"
#include "assembly/WritingAssemblySession.h"
#include "map/VaultMapSession.h"
#include "map/VaultMapWorkspace.h"
#include "support/TestCards.h"
#include "support/TestWorkbench.h"
#include "workbench/CardSaveActions.h"
#include "workbench/NewCardCommands.h"
#include "workbench/SecondaryWindowCommands.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Builds an index in memory with one placed card per address, so a session's card count tells
// which publication it received: {"1"} gives one card, {"1", "2"} gives two.
VaultIndex indexOf(const QStringList &addresses)
{
    VaultIndexSources sources;
    for (const QString &address : addresses)
        sources.placedCards.append(placedCard(address, QStringLiteral("Card ") + address));
    return buildVaultIndex(std::move(sources));
}

// Given to the map session as its loader. The throw turns a load started by the session itself
// into a failure, so an index seen there came through SecondaryWindowSessions.
VaultMapVaultLoad refuseLoads(const QString &)
{
    throw std::logic_error("the map must be fed by the workbench, not load by itself");
}

// Returns a copy of the first card with this UUID, or nullopt when none has it. A title save
// renames the file and so changes the card's ID, while the UUID stays, so the card can be found
// again by it.
std::optional<ZettelCard> cardWithUUID(const VaultIndex &index, const QString &uuid)
{
    for (const ZettelCard &card : index.cards()) {
        if (card.uuid == uuid)
            return card;
    }
    return std::nullopt;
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
        // Replaces the first publication while both windows are still closed. The second folder
        // and its two cards are what must arrive later, not the first folder's one card.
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

        // No event loop runs between these calls and the checks, so a followed session has to take
        // each publication synchronously, an emptied pin set included.
        sessions.setVaultMapVault(first.path(), indexOf({"1"}), std::nullopt);
        sessions.setWritingAssemblyVault(first.path(), indexOf({"1"}), std::nullopt);
        sessions.setVaultMapPinnedCardIDs({});
        QCOMPARE(vaultMap.vaultURL(), std::optional<QString>(first.path()));
        QVERIFY(vaultMap.pinnedCardIDs().isEmpty());
        QCOMPARE(writingAssembly.vaultURL(), std::optional<QString>(first.path()));
        writingAssembly.waitForPersistence();
    }

    void a_card_just_made_is_focused_in_the_map_data()
    {
        QTest::addColumn<bool>("mapOpenBefore");
        QTest::addColumn<bool>("fromNearbyTab");
        QTest::newRow("Open Vault Map, map already open") << true << false;
        QTest::newRow("Open Vault Map opens the map") << false << false;
        QTest::newRow("Nearby tab badge, map already open") << true << true;
    }

    // Under This writes the new card and selects it at once; the map hears
    // of it only with the vault's next refresh. A request to focus it in
    // the meantime still finds it, not the map's origin.
    void a_card_just_made_is_focused_in_the_map()
    {
        QFETCH(bool, mapOpenBefore);
        QFETCH(bool, fromNearbyTab);
        QTemporaryDir vault;
        write(vault.path() + QStringLiteral("/cards/1--one.md"),
            placedCardFile(QStringLiteral("1"), QStringLiteral("One"), QStringLiteral("UUID-ONE")));
        WritingAssemblySession writingAssembly;
        // The requesters reach the map through the process-wide session.
        VaultMapSession &map = VaultMapSession::shared();
        SecondaryWindowSessions sessions(writingAssembly, map);
        std::optional<VaultMapWorkspace> mapWindow;
        // Acts as the application's window opener. Following comes before the workspace is made,
        // so that it is built on a session that already has the latest publication; a second call
        // reuses the same workspace.
        const auto openMapWindow = [&] {
            sessions.followVaultMap();
            if (!mapWindow)
                mapWindow.emplace(map);
            mapWindow->appear();
        };
        if (mapOpenBefore)
            openMapWindow();
        Workbench workbench(vault.path(), &sessions);
        workbench.secondaryWindows().setOpenVaultMapWindow(openMapWindow);
        QSignalSpy loaded(&workbench, &Workbench::vaultLoadApplied);
        workbench.loadVault(vault.path(), std::nullopt);
        QVERIFY(loaded.wait(10000));
        workbench.state().selectPlacedCard(vault.path() + QStringLiteral("/cards/1--one.md"));

        workbench.newCards().createContinueCommand();
        QTRY_COMPARE(workbench.state().vaultIndex().cards().size(), 2);
        const QString newID = workbench.state().selectedZettelCard()->id;
        QCOMPARE(workbench.state().selectedZettelCard()->zettelID, QStringLiteral("1a"));
        // Confirms the premise: the workbench already lists 1a but the open map does not. Without
        // this, the focus check below could pass on a map that had been refreshed in the meantime.
        if (mapOpenBefore)
            QVERIFY(!map.displayModel().nodesByID.contains(VaultMapDisplayNodeID::placed(newID)));

        // One path asks the shared session directly and wants inbound links shown; the other goes
        // through the workbench command, which has to call openMapWindow itself.
        if (fromNearbyTab) {
            map.requestFocus(VaultMapDisplayNodeID::placed(newID), VaultMapRequestedLinkOverlay::inbound);
            openMapWindow();
        } else {
            workbench.secondaryWindows().openVaultMap();
        }
        QVERIFY(mapWindow);
        QCOMPARE(mapWindow->focusedNodeID(), VaultMapDisplayNodeID::placed(newID));
        QCOMPARE(mapWindow->showsInboundLinks(), fromNearbyTab);
        workbench.commandFrame().waitForCommandWorkers();
        writingAssembly.waitForPersistence();
    }

    // Before the workbench's first load lands it holds no index of its
    // vault: the map is not handed an empty one as that vault's.
    void a_focus_request_while_the_vault_loads_leaves_the_map_alone()
    {
        QTemporaryDir vault;
        WritingAssemblySession writingAssembly;
        VaultMapSession &map = VaultMapSession::shared();
        SecondaryWindowSessions sessions(writingAssembly, map);
        Workbench workbench(vault.path(), &sessions);
        // The shared session may still show an earlier test's vault, so the test compares with
        // what was there before rather than with nothing.
        const std::optional<QString> shownBefore = map.vaultURL();
        QVERIFY(shownBefore != vault.path());

        workbench.secondaryWindows().openVaultMap();
        sessions.followVaultMap();
        QCOMPARE(map.vaultURL(), shownBefore);
        // No card is selected yet, so the request can name no card and falls back to the origin.
        QCOMPARE(map.focusRequest()->nodeID, VaultMapDisplayNodeID::origin());
    }

    // The map's Open Card on a card whose file a title save has just
    // renamed opens that card, before the vault's next refresh.
    void open_card_in_the_map_opens_a_card_just_renamed()
    {
        QTemporaryDir vault;
        write(vault.path() + QStringLiteral("/cards/1--one.md"),
            placedCardFile(QStringLiteral("1"), QStringLiteral("One"), QStringLiteral("UUID-ONE")));
        WritingAssemblySession writingAssembly;
        VaultMapSession &map = VaultMapSession::shared();
        SecondaryWindowSessions sessions(writingAssembly, map);
        sessions.followVaultMap();
        VaultMapWorkspace mapWindow(map);
        Workbench workbench(vault.path(), &sessions);
        QSignalSpy loaded(&workbench, &Workbench::vaultLoadApplied);
        workbench.loadVault(vault.path(), std::nullopt);
        QVERIFY(loaded.wait(10000));
        const QString oldID = vault.path() + QStringLiteral("/cards/1--one.md");
        workbench.state().selectPlacedCard(oldID);
        workbench.secondaryWindows().openVaultMap();
        QCOMPARE(mapWindow.focusedNodeID(), VaultMapDisplayNodeID::placed(oldID));

        // Saving the title Rope renames 1--one.md, so the old path drops out of the workbench's
        // index; the wait below ends at that point.
        workbench.cardSaves().updateCardTitle(*workbench.state().vaultIndex().card(oldID), QStringLiteral("Rope"));
        QTRY_VERIFY(!workbench.state().vaultIndex().card(oldID));
        const QString newID = cardWithUUID(workbench.state().vaultIndex(), QStringLiteral("UUID-ONE"))->id;
        // Clears the selection, so that the last comparison can hold only if openVaultMapNode
        // selected the card.
        workbench.state().setSelectedCardFieldItemID(std::nullopt);
        QSignalSpy opened(&map, &VaultMapSession::openNodeRequested);
        mapWindow.openFocusedCard();
        QCOMPARE(opened.size(), 1);
        // Carries the emitted node ID over to the workbench by hand. The map focused the card by
        // its old path, yet the selection must end on the new one.
        workbench.state().openVaultMapNode(opened.first().first().value<VaultMapNodeID>());
        QCOMPARE(workbench.state().cardError(), std::nullopt);
        QCOMPARE(workbench.state().selectedCardFieldItemID(), std::optional(CardFieldItem::ID::placed(newID)));
        workbench.cardMutationQueue().waitForDone();
        writingAssembly.waitForPersistence();
    }
};

QTEST_MAIN(SecondaryWindowSessionsTest)
#include "tst_secondary_window_sessions.moc"
