#pragma once

#include "assembly/views/WritingAssemblyCanvasContent.h"
#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QSizeF>
#include <QWidget>


class QScrollArea;

namespace sarvinel {

class WritingAssemblyCanvasToolbar;
class WritingAssemblySession;

// The canvas column: the toolbar (title, fit, organize, zoom) over the
// scrolled canvas of the active board.
class WritingAssemblyCanvasView final : public QWidget {
    Q_OBJECT

public:
    WritingAssemblyCanvasView(WritingAssemblySession &session, QSizeF canvasSize,
                              WritingAssemblyWorkspaceFrameRegistry &registry, WritingAssemblyDragCallbacks callbacks,
                              QWidget *parent = nullptr);

    WritingAssemblyCanvasToolbar *toolbar() const { return m_toolbar; }
    WritingAssemblyCanvasContent *content() const { return m_content; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The visible canvas area; 540 x 640 until the canvas is first laid out.
    QSizeF viewportSize() const { return m_viewportSize; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    WritingAssemblySession &m_session;
    WritingAssemblyCanvasToolbar *m_toolbar = nullptr;
    QScrollArea *m_scroll = nullptr;
    WritingAssemblyCanvasContent *m_content = nullptr;
    QSizeF m_viewportSize{540, 640};
    double m_zoomInForce = 1.0;
};

} // namespace sarvinel
