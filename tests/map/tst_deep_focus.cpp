#include "map/MapSceneInspection.h"
#include "map/MapTestVault.h"
#include "map/VaultMapNodeFrames.h"
#include "map/VaultMapWorkspace.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace sarvinel;
using namespace sarvinel::testing;

// The map focused on a card deep in the Folgezettel tree: its neighbourhood
// must be drawn as sharply as near the origin, although base positions that
// deep all lie within rounding of the rim.

namespace {

// The address of the chain card at `depth` with `last` as its last segment:
// 1, 1a, 1a1, 1a1a, …
QString address(int depth, int last = 1)
{
    QString text;
    for (int level = 1; level <= depth; ++level) {
        const int value = level == depth ? last : 1;
        text += level % 2 ? QString::number(value) : QString(QChar(u'a' + value - 1));
    }
    return text;
}

// A chain of cards down to `depth`, whose last card has three children; in
// a bushy vault every chain card has two more children beside the next.
QList<ZettelCard> deepCards(int depth, bool bushy)
{
    QList<ZettelCard> cards;
    for (int level = 1; level <= depth + 1; ++level) {
        const int siblings = level == depth + 1 || (bushy && level > 1) ? 3 : 1;
        for (int last = 1; last <= siblings; ++last)
            cards.append(mapCard(address(level, last), QStringLiteral("Card")));
    }
    return cards;
}

double modulus(QPointF point)
{
    return std::hypot(point.x(), point.y());
}

struct Fixture {
    VaultMapSession session{[](const QString &) { return VaultMapVaultLoad{}; }};
    double now = 100;
    std::unique_ptr<VaultMapWorkspace> workspace;
    const QSizeF size{800, 800};

    Fixture(int depth, bool bushy)
    {
        session.publishVault(QStringLiteral("/vaults/deep"), mapTestIndex(deepCards(depth, bushy)), std::nullopt, {});
        workspace = std::make_unique<VaultMapWorkspace>(session);
        workspace->setClock([this] { return now; });
        workspace->setReduceMotion(false);
    }

    VaultMapCanvasInput input() const { return workspace->canvasInput(size, workspace->presentedFrame()); }
};

const VaultMapNodeRecord &recordOf(const QList<VaultMapNodeRecord> &records, const QString &address)
{
    for (const VaultMapNodeRecord &record : records) {
        if (record.node->displayID == address)
            return record;
    }
    qFatal("no node %s", qPrintable(address));
}

// A label's box, with glyphs taken at 0.6 of the font size wide.
QRectF labelBox(const VaultMapSceneLabel &label)
{
    const double width = double(label.text.size()) * label.fontSize * 0.6;
    double left = label.anchorPoint.x();
    if (label.anchor == VaultMapSceneLabel::Anchor::top)
        left -= width / 2;
    else if (label.anchor == VaultMapSceneLabel::Anchor::topTrailing)
        left -= width;
    return {left, label.anchorPoint.y(), width, label.fontSize * 1.2};
}

} // namespace

class DeepFocusTest : public QObject {
    Q_OBJECT

private slots:
    void deepTrees_data();
    void focusedDeepNodeIsDrawnSharply();
    void focusedDeepNodeIsDrawnSharply_data() { deepTrees_data(); }
    void clickOnADeepChildFocusesIt();
    void clickOnADeepChildFocusesIt_data() { deepTrees_data(); }
    void glidesToAndFromADeepNodeEndFocused();
    void glidesToAndFromADeepNodeEndFocused_data() { deepTrees_data(); }
};

void DeepFocusTest::deepTrees_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("bushy");
    for (const int depth : {8, 12, 20}) {
        QTest::addRow("chain, depth %d", depth) << depth << false;
        QTest::addRow("bushy, depth %d", depth) << depth << true;
    }
}

void DeepFocusTest::focusedDeepNodeIsDrawnSharply()
{
    QFETCH(int, depth);
    QFETCH(bool, bushy);
    Fixture f(depth, bushy);
    f.workspace->setReduceMotion(true);
    f.workspace->focusNode(mapNode(address(depth)));
    const VaultMapCanvasInput input = f.input();
    const QList<VaultMapNodeRecord> records = vaultMapNodeRecords(input);
    const QPointF centre = input.diskRect.center();

    // The focus at the centre, full size, with its ring.
    const VaultMapNodeRecord &focus = recordOf(records, address(depth));
    QVERIFY(modulus(focus.viewPoint - centre) < 1e-6);
    QCOMPARE(focus.radius, 6.5);
    const VaultMapCanvasScene scene = buildVaultMapCanvasScene(input);
    const QList<VaultMapSceneCircle> ring = sceneCircles(scene, VaultMapColor::focusRing);
    QCOMPARE(ring.size(), 1);
    QVERIFY(modulus(ring.first().center - centre) < 1e-6);

    // Parent and children lie where their steps put them, well apart and
    // well inside the rim.
    QList<const VaultMapNodeRecord *> near{&focus, &recordOf(records, address(depth - 1))};
    for (int last = 1; last <= 3; ++last)
        near.append(&recordOf(records, address(depth + 1, last)));
    QVERIFY(std::abs(modulus(near.at(1)->diskPoint) - focus.node->localStep.p.modulus()) < 1e-9);
    for (qsizetype i = 2; i < near.size(); ++i)
        QVERIFY(std::abs(modulus(near.at(i)->diskPoint) - near.at(i)->node->localStep.p.modulus()) < 1e-9);
    for (qsizetype i = 0; i < near.size(); ++i) {
        QVERIFY(modulus(near.at(i)->diskPoint) < 0.99);
        for (qsizetype j = i + 1; j < near.size(); ++j)
            QVERIFY2(modulus(near.at(i)->viewPoint - near.at(j)->viewPoint) > 20,
                qPrintable(near.at(i)->node->displayID + u' ' + near.at(j)->node->displayID));
    }

    // The five labels of the neighbourhood keep clear of each other.
    QCOMPARE(scene.labels.size(), 5);
    for (qsizetype i = 0; i < scene.labels.size(); ++i) {
        for (qsizetype j = i + 1; j < scene.labels.size(); ++j)
            QVERIFY2(!labelBox(scene.labels.at(i)).intersects(labelBox(scene.labels.at(j))),
                qPrintable(scene.labels.at(i).text + u'|' + scene.labels.at(j).text));
    }
}

void DeepFocusTest::clickOnADeepChildFocusesIt()
{
    QFETCH(int, depth);
    QFETCH(bool, bushy);
    Fixture f(depth, bushy);
    f.workspace->setReduceMotion(true);
    f.workspace->focusNode(mapNode(address(depth)));
    for (int last = 1; last <= 3; ++last) {
        f.workspace->focusNode(mapNode(address(depth)));
        const QPointF child = recordOf(vaultMapNodeRecords(f.input()), address(depth + 1, last)).viewPoint;
        f.workspace->pickNode(child + QPointF(0, 6.9), f.size, f.workspace->presentedFrame());
        QCOMPARE(f.workspace->focusedNodeID(), mapNode(address(depth + 1, last)));
    }
    // And back up to the parent.
    const QPointF parent = recordOf(vaultMapNodeRecords(f.input()), address(depth)).viewPoint;
    f.workspace->pickNode(parent, f.size, f.workspace->presentedFrame());
    QCOMPARE(f.workspace->focusedNodeID(), mapNode(address(depth)));
}

void DeepFocusTest::glidesToAndFromADeepNodeEndFocused()
{
    QFETCH(int, depth);
    QFETCH(bool, bushy);
    Fixture f(depth, bushy);
    VaultMapWorkspace &w = *f.workspace;
    const auto centreOf = [&](const QString &address) {
        const VaultMapCanvasInput input = f.input();
        return modulus(recordOf(vaultMapNodeRecords(input), address).viewPoint - input.diskRect.center());
    };
    const auto viewPoints = [&] {
        QList<QPointF> points;
        for (const VaultMapNodeRecord &record : vaultMapNodeRecords(f.input()))
            points.append(record.viewPoint);
        return points;
    };
    const auto samePicture = [](const QList<QPointF> &a, const QList<QPointF> &b) {
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (modulus(a.at(i) - b.at(i)) > 0.01)
                return false;
        }
        return true;
    };

    // From home down to the deep card: every frame is finite, the last one
    // has the card at the centre.
    w.focusNode(mapNode(address(depth)));
    QVERIFY(w.focusMotion());
    for (const double t : {0.0, 0.1, 0.21, 0.35, 0.41}) {
        f.now = w.focusMotion()->startedAt + t;
        QVERIFY(w.presentedFrame().isMoving);
        for (const QPointF &point : viewPoints())
            QVERIFY(std::isfinite(point.x()) && std::isfinite(point.y()));
    }
    f.now += 0.1;
    QVERIFY(!w.presentedFrame().isMoving);
    QVERIFY(centreOf(address(depth)) < 1e-6);

    // A glide to a child starts from the picture on screen and ends on the
    // picture of the child settled.
    const QList<QPointF> before = viewPoints();
    w.focusNode(mapNode(address(depth + 1, 2)));
    const double started = w.focusMotion()->startedAt;
    f.now = started;
    QVERIFY(samePicture(viewPoints(), before));
    f.now = started + 0.42 * (1 - 1e-9);
    const QList<QPointF> ending = viewPoints();
    f.now = started + 1;
    QVERIFY(samePicture(ending, viewPoints()));
    QVERIFY(centreOf(address(depth + 1, 2)) < 1e-6);

    // And home again: the origin ends at the centre.
    w.goHome();
    f.now += 1;
    QVERIFY(centreOf(QStringLiteral("0")) < 1e-6);
    QCOMPARE(w.presentedFrame().transform, VaultMapHyperbolicTransform::identity());
}

QTEST_GUILESS_MAIN(DeepFocusTest)
#include "tst_deep_focus.moc"
