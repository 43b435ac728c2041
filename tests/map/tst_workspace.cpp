#include "map/MapTestVault.h"
#include "map/VaultMapWorkspace.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

const VaultMapDisplayNodeID origin = VaultMapDisplayNodeID::origin();

// A session showing the test box, and a workspace over it on a clock the
// test moves by hand.
struct Fixture {
    std::shared_ptr<int> loads = std::make_shared<int>(0);
    VaultMapSession session{[loads = loads](const QString &) {
        ++*loads;
        VaultIndex index = mapTestIndex();
        VaultMapDisplayModel model = buildVaultMapDisplayModel(index.cards());
        return VaultMapVaultLoad{std::move(index), std::move(model), std::nullopt};
    }};
    double now = 100;
    std::unique_ptr<VaultMapWorkspace> workspace;

    explicit Fixture(bool publish = true)
    {
        if (publish)
            session.publishVault(QStringLiteral("/vaults/box/"), mapTestIndex(), std::nullopt, {});
        workspace = std::make_unique<VaultMapWorkspace>(session);
        workspace->setClock([this] { return now; });
        workspace->setReduceMotion(false);
    }

    VaultMapHyperbolicTransform centering(const QString &address) const
    {
        return *VaultMapHyperbolicTransform::centering(mapNode(address), session.displayModel().nodesByID);
    }
};

} // namespace

class WorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void diskRect_data();
    void diskRect();
    void vaultName();
    void focusChangesGlide();
    void motionStartsFromSettledOrDisplayed();
    void pickingNodes();
    void focusRequests();
    void linkOverlaysAndTheLock();
    void pinnedCards();
    void newModelsAndReload();
    void focusedCardStaysCentredInANewModel();
    void focusFollowsACardWhoseFileWasRenamed();
};

void WorkspaceTest::diskRect_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QRectF>("disk");
    QTest::newRow("800 x 600") << QSizeF(800, 600) << QRectF(136, 36, 528, 528);
    QTest::newRow("small window overflows") << QSizeF(300, 200) << QRectF(30, -20, 240, 240);
}

void WorkspaceTest::diskRect()
{
    QFETCH(QSizeF, size);
    QFETCH(QRectF, disk);
    QCOMPARE(VaultMapWorkspace::diskRect(size), disk);
}

void WorkspaceTest::vaultName()
{
    Fixture empty(false);
    QCOMPARE(empty.workspace->vaultName(), QStringLiteral("Duduradiduza"));
    // The model holds nothing, not even the origin.
    QVERIFY(empty.workspace->showsNoPlacedCards());
    empty.workspace->goHome();
    empty.workspace->reload();
    QCOMPARE(empty.workspace->focusedNodeID(), origin);
    QVERIFY(!empty.workspace->focusMotion());

    Fixture box;
    QCOMPARE(box.workspace->vaultName(), QStringLiteral("box"));
}

void WorkspaceTest::focusChangesGlide()
{
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    // Home on the origin at rest: nowhere to go, no motion.
    w.goHome();
    QVERIFY(!w.focusMotion());

    w.focusNode(mapNode(QStringLiteral("2")));
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("2")));
    QCOMPARE(w.settledTransform(), f.centering(QStringLiteral("2")));
    QCOMPARE(*w.focusMotion(), (VaultMapFocusMotion{VaultMapHyperbolicTransform::identity(),
                                   f.centering(QStringLiteral("2")), 100, 0.42}));
    QVERIFY(w.presentedFrame().isMoving);
    // The motion is cleared a little after its end.
    QTRY_VERIFY(!w.focusMotion());
    QCOMPARE(w.presentedFrame(), (VaultMapPresentedFrame{f.centering(QStringLiteral("2")), false, {}}));

    // An unknown id changes nothing.
    w.focusNode(mapNode(QStringLiteral("9")));
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("2")));

    // With reduced motion every change jumps.
    w.setReduceMotion(true);
    w.goHome();
    QCOMPARE(w.settledTransform(), VaultMapHyperbolicTransform::identity());
    QVERIFY(!w.focusMotion());
}

void WorkspaceTest::motionStartsFromSettledOrDisplayed()
{
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    w.focusNode(mapNode(QStringLiteral("2")));
    f.now += 0.2;
    const VaultMapPresentedFrame displayed = w.presentedFrame();

    // Home during a motion starts from the previous target, not from the
    // frame on screen.
    w.goHome();
    QCOMPARE(w.focusMotion()->start, f.centering(QStringLiteral("2")));
    // Home again while gliding home: start equals target, so it jumps.
    w.goHome();
    QVERIFY(!w.focusMotion());

    // A click glides on from what is on screen; the older cleanup does not
    // end the newer motion early.
    w.focusNode(mapNode(QStringLiteral("3")));
    f.now += 0.1;
    w.focusNode(mapNode(QStringLiteral("1")), displayed);
    QCOMPARE(w.focusMotion()->start, displayed.transform);
    QCOMPARE(w.focusMotion()->startedAt, f.now);
    QTest::qWait(300);
    w.focusNode(mapNode(QStringLiteral("1a")), w.presentedFrame());
    QTest::qWait(250);
    QVERIFY(w.focusMotion());
    QTRY_VERIFY(!w.focusMotion());
}

void WorkspaceTest::pickingNodes()
{
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    const QSizeF size(800, 600);
    const QRectF disk = VaultMapWorkspace::diskRect(size);
    const auto viewOf = [&](const QString &address) {
        const QPointF point = w.presentedFrame().transform.apply(
            f.session.displayModel().nodesByID.value(mapNode(address)).basePosition);
        return QPointF(disk.center().x() + disk.width() / 2 * point.x(),
            disk.center().y() + disk.width() / 2 * point.y());
    };
    // Within 7 points a node is hit, beyond it not.
    w.pickNode(viewOf(QStringLiteral("3")) + QPointF(7.01, 0), size, w.presentedFrame());
    QCOMPARE(w.focusedNodeID(), origin);
    w.pickNode(viewOf(QStringLiteral("3")) + QPointF(0, 7), size, w.presentedFrame());
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("3")));

    // A click on the node in focus, at rest, starts no motion.
    w.setReduceMotion(true);
    w.focusNode(mapNode(QStringLiteral("3")));
    w.setReduceMotion(false);
    w.pickNode(viewOf(QStringLiteral("3")), size, w.presentedFrame());
    QVERIFY(!w.focusMotion());

    // Outside the disk's square nothing happens, even next to a node: card
    // 3 moved out to the rim, the disk's right edge at x = 664.
    VaultMapDisplayModel model = f.session.displayModel();
    const qsizetype three = model.nodes.indexOf(model.nodesByID.value(mapNode(QStringLiteral("3"))));
    model.nodes[three].basePosition = QPointF(0.997, 0);
    model.nodesByID.insert(model.nodes.at(three).id, model.nodes.at(three));
    f.session.publishVault(QStringLiteral("/vaults/box"), f.session.vaultIndex(), model, {});
    w.setReduceMotion(true);
    w.goHome();
    QCOMPARE(viewOf(QStringLiteral("3")).x(), 400 + 264 * 0.997);
    w.pickNode(QPointF(665, 300), size, w.presentedFrame());
    QCOMPARE(w.focusedNodeID(), origin);
    w.pickNode(QPointF(664, 300), size, w.presentedFrame());
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("3")));
}

void WorkspaceTest::focusRequests()
{
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    w.setReduceMotion(true);
    f.session.requestFocus(mapNode(QStringLiteral("2")), VaultMapRequestedLinkOverlay::inbound);
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("2")));
    QVERIFY(w.showsInboundLinks() && !w.showsOutboundLinks());
    QCOMPARE(w.appliedFocusRequestSequence(), 1);

    // An outbound request while locked: outbound on, inbound off, lock gone.
    w.setLinksLocked(true);
    QVERIFY(w.linksLocked());
    f.session.requestFocus(mapNode(QStringLiteral("1a")), VaultMapRequestedLinkOverlay::outbound);
    QVERIFY(w.showsOutboundLinks() && !w.showsInboundLinks() && !w.linksLocked());

    // A card the model lacks: the origin, the overlay still applied, the
    // number recorded and not retried when a later model has the card.
    f.session.requestFocus(mapNode(QStringLiteral("7")), VaultMapRequestedLinkOverlay::inbound);
    QCOMPARE(w.focusedNodeID(), origin);
    QVERIFY(w.showsInboundLinks());
    QCOMPARE(w.appliedFocusRequestSequence(), 3);
    QList<ZettelCard> cards = mapTestCards();
    cards.append(mapCard(QStringLiteral("7"), QStringLiteral("Seven")));
    f.session.publishVault(QStringLiteral("/vaults/box"), mapTestIndex(cards), std::nullopt, {});
    QCOMPARE(w.focusedNodeID(), origin);

    // The same number again is ignored, even for another card; a request
    // without overlay leaves the overlays alone.
    f.session.requestFocus(mapNode(QStringLiteral("3")));
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("3")));
    QVERIFY(w.showsInboundLinks());
    VaultMapWorkspace fresh(f.session);
    fresh.setReduceMotion(true);
    fresh.appear();
    QCOMPARE(fresh.focusedNodeID(), mapNode(QStringLiteral("3")));
    fresh.goHome();
    fresh.appear();
    QCOMPARE(fresh.focusedNodeID(), origin);
}

void WorkspaceTest::linkOverlaysAndTheLock()
{
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    w.setReduceMotion(true);
    QCOMPARE(w.visibleLinkNodeID(), std::nullopt);
    // Locking with both overlays off does nothing.
    w.setLinksLocked(true);
    QVERIFY(!w.linksLocked());

    w.focusNode(mapNode(QStringLiteral("1a")));
    w.setShowsOutboundLinks(true);
    QCOMPARE(w.visibleLinkNodeID(), mapNode(QStringLiteral("1a")));
    w.setLinksLocked(true);
    w.focusNode(mapNode(QStringLiteral("2")));
    // The overlay stays on the card locked.
    QCOMPARE(w.visibleLinkNodeID(), mapNode(QStringLiteral("1a")));
    const VaultMapCanvasInput input = w.canvasInput(QSizeF(800, 800), w.presentedFrame());
    QCOMPARE(input.visibleLinkNodeID, mapNode(QStringLiteral("1a")));
    QCOMPARE(input.focusedNodeID, mapNode(QStringLiteral("2")));
    w.setLinksLocked(false);
    QCOMPARE(w.visibleLinkNodeID(), mapNode(QStringLiteral("2")));

    // Turning both overlays off releases the lock.
    w.setShowsInboundLinks(true);
    w.setLinksLocked(true);
    w.setShowsOutboundLinks(false);
    QVERIFY(w.linksLocked());
    w.setShowsInboundLinks(false);
    QVERIFY(!w.linksLocked());
}

void WorkspaceTest::pinnedCards()
{
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    f.session.setPinnedCardIDs({placedCard(QStringLiteral("2")).id, placedCard(QStringLiteral("3")).id});
    QVERIFY(w.pinnedNodeIDs().isEmpty());
    w.setShowsPinnedCards(true);
    QCOMPARE(w.pinnedNodeIDs(), (QSet<VaultMapDisplayNodeID>{mapNode("2"), mapNode("3")}));
    w.setShowsPinnedCardLinks(true);
    QVERIFY(w.canvasInput(QSizeF(800, 800), w.presentedFrame()).showsPinnedCardLinks);

    // Hiding pins also hides the links between them, for good.
    w.setShowsPinnedCards(false);
    QVERIFY(!w.showsPinnedCardLinks());
    w.setShowsPinnedCards(true);
    QVERIFY(!w.showsPinnedCardLinks());
}

void WorkspaceTest::newModelsAndReload()
{
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    w.focusNode(mapNode(QStringLiteral("2a")));
    w.setShowsInboundLinks(true);
    w.setLinksLocked(true);
    QVERIFY(w.focusMotion());

    // The focused and locked card is gone: back to the origin at once.
    QList<ZettelCard> cards = mapTestCards();
    cards.removeAt(6);
    f.session.publishVault(QStringLiteral("/vaults/box"), mapTestIndex(cards), std::nullopt, {});
    QCOMPARE(w.focusedNodeID(), origin);
    QCOMPARE(w.settledTransform(), VaultMapHyperbolicTransform::identity());
    QVERIFY(!w.focusMotion());
    QVERIFY(!w.linksLocked());

    // A model that keeps the card keeps the focus.
    w.focusNode(mapNode(QStringLiteral("2")));
    f.session.publishVault(QStringLiteral("/vaults/box"), mapTestIndex(), std::nullopt, {});
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("2")));

    // Reload goes home at once and rebuilds in the background.
    QSignalSpy published(&f.session, &VaultMapSession::vaultPublished);
    w.reload();
    QCOMPARE(w.focusedNodeID(), origin);
    QVERIFY(published.wait());
    QCOMPARE(*f.loads, 1);
    QCOMPARE(w.focusedNodeID(), origin);
}

void WorkspaceTest::focusedCardStaysCentredInANewModel()
{
    // A refresh that adds cards moves the base positions of the others: the
    // card in focus stays in the middle of the disk, where the map puts it.
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    const auto focusedDiskPoint = [&] {
        const VaultMapCanvasInput input = w.canvasInput(QSizeF(800, 800), w.presentedFrame());
        for (const VaultMapNodeRecord &record : vaultMapNodeRecords(input)) {
            if (record.node->id == w.focusedNodeID())
                return record.diskPoint;
        }
        return QPointF(2, 2);
    };
    const auto isCentred = [](QPointF point) { return std::hypot(point.x(), point.y()) < 1e-9; };
    QList<ZettelCard> cards = mapTestCards();
    const auto publishWith = [&](const QString &address) {
        cards.append(mapCard(address, QStringLiteral("New")));
        f.session.publishVault(QStringLiteral("/vaults/box"), mapTestIndex(cards), std::nullopt, {});
    };

    w.setReduceMotion(true);
    w.focusNode(mapNode(QStringLiteral("2")));
    QCOMPARE(w.anchorNodeID(), origin);
    QVERIFY(isCentred(focusedDiskPoint()));
    publishWith(QStringLiteral("1c"));
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("2")));
    QVERIFY(isCentred(focusedDiskPoint()));

    // A glide under way goes on when the cards stay where they were, and
    // ends on the new centre when they moved.
    w.setReduceMotion(false);
    w.focusNode(mapNode(QStringLiteral("3")));
    f.session.publishVault(QStringLiteral("/vaults/box"), mapTestIndex(cards), std::nullopt, {});
    QVERIFY(w.focusMotion());
    publishWith(QStringLiteral("1d"));
    QCOMPARE(w.focusedNodeID(), mapNode(QStringLiteral("3")));
    QVERIFY(!w.focusMotion());
    QVERIFY(isCentred(focusedDiskPoint()));
}

void WorkspaceTest::focusFollowsACardWhoseFileWasRenamed()
{
    // A save of a card's title renames its file, and with it the card's id:
    // the card keeps its uuid and its folder, and the focus, the lock of its
    // links and Open Card stay with it.
    Fixture f;
    VaultMapWorkspace &w = *f.workspace;
    w.setReduceMotion(true);
    QList<ZettelCard> cards = mapTestCards();
    ZettelCard &reading = cards[5];
    QCOMPARE(reading.zettelID, QStringLiteral("2"));
    reading.uuid = QStringLiteral("U2");
    const auto publishAt = [&](const QString &file) {
        reading.fileURL = file;
        reading.id = file;
        f.session.publishVault(QStringLiteral("/vaults/box"), mapTestIndex(cards), std::nullopt, {});
        return VaultMapDisplayNodeID::placed(file);
    };
    publishAt(reading.fileURL);
    w.focusNode(mapNode(QStringLiteral("2")));
    w.setShowsInboundLinks(true);
    w.setLinksLocked(true);

    const VaultMapDisplayNodeID renamed = publishAt(cardPath(QStringLiteral("2--close-reading.md")));
    QCOMPARE(w.focusedNodeID(), renamed);
    QCOMPARE(w.lockedLinkNodeID(), std::optional(renamed));
    QStringList opened;
    connect(&f.session, &VaultMapSession::openNodeRequested, this,
            [&opened](const VaultMapNodeID &node) { opened.append(node.id); });
    w.openFocusedCard();
    QCOMPARE(opened, QStringList{renamed.cardID});

    // A card of that uuid in another folder is a copy, not this card: the
    // focus goes home as for a card that is gone.
    publishAt(QStringLiteral("/elsewhere/2--close-reading.md"));
    QCOMPARE(w.focusedNodeID(), origin);
    QVERIFY(!w.linksLocked());
}

QTEST_GUILESS_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
