#pragma once

#include "map/VaultMapDisplayModel.h"
#include "map/VaultMapHyperbolicTransform.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace sarvinel {

// Everything one frame of the map canvas draws from: the model, the square
// the disk fills, and the view state the workspace hands down.
struct VaultMapCanvasInput {
    VaultMapDisplayModel model;
    QRectF diskRect;
    // The origin's label.
    QString vaultName;
    // Takes points seen from the anchor node to the disk: base positions
    // while the origin is the anchor.
    VaultMapHyperbolicTransform transform;
    VaultMapDisplayNodeID anchorNodeID;
    VaultMapDisplayNodeID focusedNodeID;
    // The node whose authored links are overlaid; none for no overlay.
    std::optional<VaultMapDisplayNodeID> visibleLinkNodeID;
    bool showsOutboundLinks = false;
    bool showsInboundLinks = false;
    // Empty while pins are hidden.
    QSet<VaultMapDisplayNodeID> pinnedCardNodeIDs;
    bool showsPinnedCardLinks = false;
    // A focus motion runs: lines thinner and fainter, no labels.
    bool isMoving = false;
};

// The colours the map paints with. The first five follow the appearance;
// the rest are fixed sRGB colours of the map's own palette.
enum class VaultMapColor {
    diskBackground,
    separator,
    secondaryLabel,
    focusRing,
    label,
    white,
    originFill,
    originOutline,
    hubFill,
    hubStroke,
    outboundLink,
    inboundLink,
    reciprocalLink,
    pinnedCard,
};

struct VaultMapPaint {
    VaultMapColor color = VaultMapColor::label;
    // Multiplies the colour's own opacity.
    double opacity = 1;

    bool operator==(const VaultMapPaint &) const = default;
};

// An open polyline in view coordinates.
struct VaultMapScenePath {
    QList<QPointF> points;
    VaultMapPaint stroke;
    double lineWidth = 1;

    bool operator==(const VaultMapScenePath &) const = default;
};

// A circle in view coordinates, filled and then outlined.
struct VaultMapSceneCircle {
    QPointF center;
    double radius = 0;
    std::optional<VaultMapPaint> fill;
    std::optional<VaultMapPaint> stroke;
    double lineWidth = 1;

    bool operator==(const VaultMapSceneCircle &) const = default;
};

using VaultMapSceneShape = std::variant<VaultMapScenePath, VaultMapSceneCircle>;

// A one-line text hung from a point: `top` centres it below the point,
// `topLeading` starts it there, `topTrailing` ends it there.
struct VaultMapSceneLabel {
    enum class Anchor { top, topLeading, topTrailing };

    QString text;
    QPointF anchorPoint;
    Anchor anchor = Anchor::top;
    // In pixels.
    double fontSize = 10;
    bool semibold = false;

    bool operator==(const VaultMapSceneLabel &) const = default;

    // The left edge of the label's text of this width on a canvas this
    // wide: where its anchor puts it, moved in just enough that the canvas's
    // side does not cut it (a label wider than the canvas starts at its
    // left edge).
    double left(double textWidth, double canvasWidth) const;
};

// What the canvas paints, in painting order: the shapes (disk, tree edges,
// overlays, nodes), then the labels.
struct VaultMapCanvasScene {
    QList<VaultMapSceneShape> shapes;
    QList<VaultMapSceneLabel> labels;
};

// One node as the node pass draws it.
struct VaultMapNodeRecord {
    const VaultMapDisplayNode *node = nullptr;
    // The transformed disk point, within radius 0.998.
    QPointF diskPoint;
    QPointF viewPoint;
    double radius = 0;
};

// Where a disk point lies in the view: the unit disk fills `diskRect`, y
// grows downwards.
QPointF vaultMapViewPosition(QPointF diskPoint, const QRectF &diskRect);

// The view polyline of the hyperbolic geodesic between two disk points: an
// arc of the circle through both that meets the unit circle at right
// angles, or a straight segment when the points lie on one diameter.
QList<QPointF> vaultMapEdgePath(QPointF from, QPointF to, const QRectF &diskRect);

// Every node's record, in model order.
QList<VaultMapNodeRecord> vaultMapNodeRecords(const VaultMapCanvasInput &input);

// The whole frame.
VaultMapCanvasScene buildVaultMapCanvasScene(const VaultMapCanvasInput &input);

} // namespace sarvinel
