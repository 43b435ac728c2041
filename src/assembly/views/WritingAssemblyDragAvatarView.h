#pragma once

#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace sarvinel {

class WritingAssemblySession;
struct WritingAssemblyBoard;

// The floating picture of what is being dragged, at opacity 0.94 over a
// shadow: the pool card, or the dragged card with every card below it laid
// out as on the canvas at the board's zoom. It never takes the pointer.
class WritingAssemblyDragAvatarView final : public QWidget {
    Q_OBJECT

public:
    // Room around the drag's frame for the shadow.
    static constexpr int shadowMargin = 16;

    // One drag tile of a dragged subtree: its rectangle relative to the top-
    // left corner of the subtree's bounds.
    struct TilePlacement {
        QString itemID;
        QRectF rect;
        int depth = 0;
    };
    // The tiles of the item's subtree, in drawing order (deeper above, then
    // later in outline order above); empty when the board has no such item.
    static QList<TilePlacement> subtreePlacements(const WritingAssemblyBoard &board, const QString &itemID,
                                                  double zoomScale);

    WritingAssemblyDragAvatarView(WritingAssemblySession &session, QWidget *parent = nullptr);

    // Shows the avatar for the drag, centred where the drag puts it, or
    // hides it.
    void setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag);
    // The picture drawn inside the shadow margin; null when empty.
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void renderPicture();

    WritingAssemblySession &m_session;
    std::optional<WritingAssemblyWorkspaceDragSession> m_drag;
    QPixmap m_picture;
    // The tile rectangles of the picture, for the shadow.
    QList<QRectF> m_shapes;
};

} // namespace sarvinel
