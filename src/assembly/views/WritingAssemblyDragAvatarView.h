#pragma once

#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QWidget>

#include <optional>

namespace sarvinel {

class WritingAssemblySession;

// The floating picture of what is being dragged: the pool card, or the
// cards of the dragged subtree at the board's zoom. It never takes the
// pointer and moves without animation.
class WritingAssemblyDragAvatarView final : public QWidget {
    Q_OBJECT

public:
    WritingAssemblyDragAvatarView(WritingAssemblySession &session, QWidget *parent = nullptr);

    // Shows the avatar for the drag, centred where the drag puts it, or
    // hides it.
    void setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPlate(QPainter &painter, const QRectF &rect, const QString &title, const QString &address, double scale);

    WritingAssemblySession &m_session;
    std::optional<WritingAssemblyWorkspaceDragSession> m_drag;
};

} // namespace sarvinel
