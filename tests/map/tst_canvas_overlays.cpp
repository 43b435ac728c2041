/*
 * Builds map canvas scenes from the small test box and checks the shapes laid over the tree: link
 * lines, the marks and rings around linked cards, and pin markers. A test fills a
 * VaultMapCanvasInput through inputFor(), switches link directions or pins on, and hands it to
 * overlays(), which builds the scene and turns its shapes into sorted text lines. Expected radii
 * are literals for the focused card and come from grown() for the others. The test of moving
 * styles reads opacities and widths straight from the scene instead, since the text lines leave
 * them out.
 */
#include "map/MapTestVault.h"
#include "map/VaultMapCanvasOverlays.h"
#include "map/VaultMapCanvasScene.h"

#include <QtTest>

#include <cmath>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Doubles as the filter of overlays(): a colour outside these four gives an empty name, and shapes
// with an empty name are dropped, which removes the disk, the tree edges and the node dots.
QString colorName(VaultMapColor color)
{
    switch (color) {
    case VaultMapColor::outboundLink:
        return QStringLiteral("orange");
    case VaultMapColor::inboundLink:
        return QStringLiteral("blue");
    case VaultMapColor::reciprocalLink:
        return QStringLiteral("purple");
    case VaultMapColor::pinnedCard:
        return QStringLiteral("amber");
    default:
        return {};
    }
}

// The kind is told from the stroke width alone, compared exactly, so this works for a map at rest
// whose widths are these very literals. Any other width counts as "mark"; a changed width in the
// drawing code therefore shows up here as a wrong kind, not as an error.
QString kindOf(double lineWidth)
{
    if (lineWidth == 1.4)
        return QStringLiteral("anchor");
    if (lineWidth == 1.6)
        return QStringLiteral("marker");
    if (lineWidth == 1.2 || lineWidth == 0.8)
        return QStringLiteral("ring");
    return QStringLiteral("mark");
}

// The overlay passes of a frame, one line per shape: lines with their ends,
// circles with their kind, node and radius; sorted, since marks within a
// group come in any order.
QStringList overlays(const VaultMapCanvasInput &input)
{
    // The records come from the same input as the scene, so a shape that belongs to a node has the
    // node's view point as its centre or end. The 1e-6 allows for rounding.
    const QList<VaultMapNodeRecord> records = vaultMapNodeRecords(input);
    const auto nameAt = [&](QPointF point) {
        for (const VaultMapNodeRecord &record : records) {
            if (std::hypot(record.viewPoint.x() - point.x(), record.viewPoint.y() - point.y()) < 1e-6)
                return record.node->displayID;
        }
        // A shape that sits on no node stays in the list under this name, so the comparison fails
        // visibly.
        return QStringLiteral("?");
    };
    QStringList lines;
    // The loop binds to a member of the returned scene, which keeps the whole temporary alive
    // until the loop ends.
    for (const VaultMapSceneShape &shape : buildVaultMapCanvasScene(input).shapes) {
        if (const auto *path = std::get_if<VaultMapScenePath>(&shape)) {
            const QString color = colorName(path->stroke.color);
            if (!color.isEmpty())
                lines.append(QStringLiteral("line %1 %2>%3").arg(color, nameAt(path->points.first()),
                    nameAt(path->points.last())));
        } else {
            const auto &circle = std::get<VaultMapSceneCircle>(shape);
            // A circle without a stroke is given the label colour, which has no name above, and so
            // is left out.
            const QString color = colorName(circle.stroke ? circle.stroke->color : VaultMapColor::label);
            if (!color.isEmpty())
                lines.append(QStringLiteral("%1 %2 %3 %4")
                                 .arg(kindOf(circle.lineWidth), color, nameAt(circle.center))
                                 .arg(circle.radius));
        }
    }
    // Expected lists must be in string order too: "mark blue" comes before "marker amber" because
    // a space sorts before a letter.
    lines.sort();
    return lines;
}

VaultMapCanvasInput inputFor(const QString &focused)
{
    VaultMapCanvasInput input;
    input.model = buildVaultMapDisplayModel(mapTestCards());
    input.diskRect = QRectF(0, 0, 600, 600);
    input.vaultName = QStringLiteral("Box");
    // An empty address puts the focus on the origin, which has no card address of its own to pass
    // to mapNode().
    input.focusedNodeID = focused.isEmpty() ? VaultMapDisplayNodeID::origin() : mapNode(focused);
    return input;
}

// The unfocused radius of a node's dot plus `extra`, at least `least`.
QString grown(const VaultMapCanvasInput &input, const QString &address, double extra, double least)
{
    // A radius of 1.5 with extra 3 and least 6 gives 4.5, so the result is "6". QString::number
    // and the arg() call in overlays() both use six significant digits by default, so equal radii
    // give equal text. An unknown address gives an empty string, and the comparison then fails.
    for (const VaultMapNodeRecord &record : vaultMapNodeRecords(input)) {
        if (record.node->displayID == address)
            return QString::number(std::max(record.radius + extra, least));
    }
    return {};
}

} // namespace

// Each slot builds its own input from the same box, so the slots share no state and can run alone.
class CanvasOverlaysTest : public QObject {
    Q_OBJECT

private slots:
    void authoredLinksAroundOneCard();
    void linksAmongPinnedCards();
    void pinnedMarkersAndMovingStyles();
    void pairsAreUnordered();
};

// One input is changed step by step, so each check depends on the flags left by the one before.
// The focus stays on 1a, whose dot has radius 6.5: its anchor ring is 6.5 + 5 = 11.5, and its mark
// as a linked card 6.5 + 3 = 9.5.
void CanvasOverlaysTest::authoredLinksAroundOneCard()
{
    // 1a links to 2 and 3; 2 and 1b link to 1a.
    VaultMapCanvasInput input = inputFor(QStringLiteral("1a"));
    input.visibleLinkNodeID = mapNode(QStringLiteral("1a"));
    input.showsOutboundLinks = true;
    input.showsInboundLinks = true;
    // A card linked both ways gets one purple line and mark, nothing orange
    // or blue.
    QCOMPARE(overlays(input),
        (QStringList{"anchor purple 1a 11.5", "line blue 1b>1a", "line orange 1a>3", "line purple 1a>2",
            "mark blue 1b " + grown(input, "1b", 3, 6), "mark orange 3 " + grown(input, "3", 3, 6),
            "mark purple 2 " + grown(input, "2", 3, 6)}));

    // Outbound only: the card linked both ways is orange, so is the ring.
    input.showsInboundLinks = false;
    QCOMPARE(overlays(input),
        (QStringList{"anchor orange 1a 11.5", "line orange 1a>2", "line orange 1a>3",
            "mark orange 2 " + grown(input, "2", 3, 6), "mark orange 3 " + grown(input, "3", 3, 6)}));

    // Inbound only, around a card that is not focused: a blue ring of its
    // own size.
    input.showsOutboundLinks = false;
    input.showsInboundLinks = true;
    input.visibleLinkNodeID = mapNode(QStringLiteral("2"));
    // The line still runs from the linking card to the linked one, hence 1a>2 although the links
    // are shown around 2.
    QCOMPARE(overlays(input),
        (QStringList{"anchor blue 2 " + grown(input, "2", 5, 8), "line blue 1a>2",
            "mark blue 1a 9.5"}));

    // Neither direction: only the orange ring; an unknown card: nothing.
    input.showsInboundLinks = false;
    QCOMPARE(overlays(input), (QStringList{"anchor orange 2 " + grown(input, "2", 5, 8)}));
    input.visibleLinkNodeID = mapNode(QStringLiteral("9"));
    QCOMPARE(overlays(input), QStringList());
}

void CanvasOverlaysTest::linksAmongPinnedCards()
{
    // Index 5 is card 2 in mapTestCards(); a card inserted before it there would make this test
    // replace the wrong one.
    QList<ZettelCard> cards = mapTestCards();
    // The pair 1a–2 occurs three times among the links.
    cards[5] = mapCard(QStringLiteral("2"), QStringLiteral("Reading"), QStringLiteral("[[1a]] and again [[1a]]"));
    VaultMapCanvasInput input = inputFor(QStringLiteral("1a"));
    input.model = buildVaultMapDisplayModel(cards);
    input.showsPinnedCardLinks = true;
    input.pinnedCardNodeIDs = {mapNode("1a"), mapNode("2"), mapNode("3")};
    const QString two = grown(input, "2", 1.8, 4.2);
    const QString three = grown(input, "3", 1.8, 4.2);
    // 1a belongs to a one-way and a two-way pair but gets a single ring, in purple. Being focused,
    // it has fixed sizes: ring 6.5 + 1.8 = 8.3, marker 6.5 + 7 = 13.5.
    QCOMPARE(overlays(input),
        (QStringList{"line orange 1a>3", "line purple 1a>2", "marker amber 1a 13.5",
            "marker amber 2 " + grown(input, "2", 7, 9), "marker amber 3 " + grown(input, "3", 7, 9),
            "ring orange 3 " + three, "ring purple 1a 8.3", "ring purple 2 " + two}));

    // A single pin: its marker, no links.
    input.pinnedCardNodeIDs = {mapNode("1a")};
    QCOMPARE(overlays(input), (QStringList{"marker amber 1a 13.5"}));
    // Links between pins off: markers only.
    input.pinnedCardNodeIDs = {mapNode("1a"), mapNode("3")};
    input.showsPinnedCardLinks = false;
    QCOMPARE(overlays(input), (QStringList{"marker amber 1a 13.5", "marker amber 3 " + grown(input, "3", 7, 9)}));
}

void CanvasOverlaysTest::pinnedMarkersAndMovingStyles()
{
    VaultMapCanvasInput input = inputFor(QStringLiteral("1a"));
    input.visibleLinkNodeID = mapNode(QStringLiteral("1a"));
    input.showsOutboundLinks = true;
    input.pinnedCardNodeIDs = {mapNode("1a"), mapNode("3"), mapNode("missing")};
    input.showsPinnedCardLinks = true;
    input.isMoving = true;
    // For a line the pair is opacity and width; for a circle it is fill opacity and stroke
    // opacity.
    QList<std::pair<double, double>> styles;
    for (const VaultMapSceneShape &shape : buildVaultMapCanvasScene(input).shapes) {
        if (const auto *path = std::get_if<VaultMapScenePath>(&shape);
            path && path->stroke.color == VaultMapColor::outboundLink) {
            // Three lines arrive here: 1a to 2 and 1a to 3 from the visible links, and 1a to 3
            // again between the pins. With inbound links off, the two-way pair is orange as well,
            // so one colour test finds them.
            styles.append({path->stroke.opacity, path->lineWidth});
        } else if (const auto *circle = std::get_if<VaultMapSceneCircle>(&shape);
                   circle && circle->stroke && circle->stroke->color != VaultMapColor::focusRing
                   && circle->stroke->color != VaultMapColor::separator && circle->fill
                   && circle->fill->color != VaultMapColor::white && circle->fill->color != VaultMapColor::hubFill
                   && circle->fill->color != VaultMapColor::originFill) {
            styles.append({circle->fill->opacity, circle->stroke->opacity});
        }
    }
    // Every overlay stays, thinner and fainter: two link lines and their
    // marks, the anchor ring, the pinned-link line, two markers (the missing
    // pin draws nothing).
    std::sort(styles.begin(), styles.end());
    const QList<std::pair<double, double>> expected{{0.04, 0.26}, {0.04, 0.26}, {0.06, 0.36}, {0.08, 0.36},
        {0.08, 0.36}, {0.28, 0.85}, {0.28, 0.85}, {0.28, 0.85}};
    // Pairs inside a list are compared with plain equality, without the tolerance QCOMPARE grants
    // to single doubles, so the styles must match these literals exactly.
    QCOMPARE(styles, expected);
}

// The lesser ID comes first whichever way the pair is given, and the origin sorts before a placed
// card. Links in both directions thus share one key.
void CanvasOverlaysTest::pairsAreUnordered()
{
    const VaultMapDisplayNodeID x = VaultMapDisplayNodeID::placed(QStringLiteral("x"));
    const VaultMapDisplayNodeID y = VaultMapDisplayNodeID::placed(QStringLiteral("y"));
    QCOMPARE(VaultMapDisplayNodePair::normalized(x, y), VaultMapDisplayNodePair::normalized(y, x));
    QCOMPARE(VaultMapDisplayNodePair::normalized(y, x).first, x);
    QCOMPARE(VaultMapDisplayNodePair::normalized(VaultMapDisplayNodeID::origin(), x).first,
        VaultMapDisplayNodeID::origin());
}

QTEST_GUILESS_MAIN(CanvasOverlaysTest)
#include "tst_canvas_overlays.moc"
