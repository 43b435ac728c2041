#pragma once

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace sarvinel {

// A part of the workspace whose rectangle the drag handling asks for.
struct WritingAssemblyWorkspaceMeasuredElement {
    enum class Kind { root, poolPane, canvasPane, canvasContent, poolCard };

    Kind kind = Kind::root;
    // The card reference's identity key, for a pool card; empty otherwise.
    // Kept in Unicode composed form, so canonically equal keys are equal.
    QString poolCardKey;

    static WritingAssemblyWorkspaceMeasuredElement root() { return {Kind::root, {}}; }
    static WritingAssemblyWorkspaceMeasuredElement poolPane() { return {Kind::poolPane, {}}; }
    static WritingAssemblyWorkspaceMeasuredElement canvasPane() { return {Kind::canvasPane, {}}; }
    static WritingAssemblyWorkspaceMeasuredElement canvasContent() { return {Kind::canvasContent, {}}; }
    static WritingAssemblyWorkspaceMeasuredElement poolCard(const QString &key);

    bool operator==(const WritingAssemblyWorkspaceMeasuredElement &) const = default;
};

size_t qHash(const WritingAssemblyWorkspaceMeasuredElement &element, size_t seed = 0);

// The measured widgets of one workspace, by element. Entries are replaced,
// never removed, and never keep a widget alive: a widget that is gone
// answers no frame until its element is reported again. Reporting is a
// single map store and causes no layout; a question converts the live
// geometry, so its answer follows scrolling. Main thread only.
class WritingAssemblyWorkspaceFrameRegistry final {
public:
    void report(const WritingAssemblyWorkspaceMeasuredElement &element, QWidget *widget);
    // The element's rectangle in the root's coordinates (origin at the
    // root's top-left corner, y downwards); none when the root or the
    // element is not reported or gone, or the result is not finite.
    std::optional<QRectF> frame(const WritingAssemblyWorkspaceMeasuredElement &element) const;

private:
    QHash<WritingAssemblyWorkspaceMeasuredElement, QPointer<QWidget>> m_views;
};

// What is being dragged in the workspace: a pool card, named by its
// reference's identity key, or a canvas item, named by its id.
struct WritingAssemblyWorkspaceDragSource {
    enum class Kind { poolReference, canvasItem };

    Kind kind = Kind::poolReference;
    QString key;

    static WritingAssemblyWorkspaceDragSource poolReference(const QString &key) { return {Kind::poolReference, key}; }
    static WritingAssemblyWorkspaceDragSource canvasItem(const QString &itemID) { return {Kind::canvasItem, itemID}; }

    bool operator==(const WritingAssemblyWorkspaceDragSource &) const = default;
};

// The one drag under way, in workspace coordinates. Only
// `currentLocation` changes while it lasts.
struct WritingAssemblyWorkspaceDragSession {
    WritingAssemblyWorkspaceDragSource source;
    // Where the avatar stood when the drag began.
    QRectF avatarFrame;
    // From the avatar's top-left corner to the dragged card's centre.
    QSizeF sourceItemCenterOffset;
    QPointF startLocation;
    QPointF currentLocation;

    bool operator==(const WritingAssemblyWorkspaceDragSession &other) const;
};

// The three gesture reports that the pool rows and the canvas cards make to
// the workspace; locations are in workspace coordinates.
struct WritingAssemblyDragCallbacks {
    std::function<void(const WritingAssemblyWorkspaceDragSource &, QPointF)> beginDrag;
    std::function<void(QPointF)> updateDrag;
    std::function<void(QPointF)> finishDrag;
};

} // namespace sarvinel
