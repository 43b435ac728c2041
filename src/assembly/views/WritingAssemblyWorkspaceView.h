#pragma once

#include "assembly/WritingAssemblyCardReference.h"
#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"
#include "workbench/WritingAssemblyLayoutSettings.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

#include <QMessageBox>
class QSplitter;
class QToolButton;

namespace sarvinel {

class WritingAssemblyBoardListView;
class WritingAssemblyCanvasView;
class WritingAssemblyDragAvatarView;
class WritingAssemblyExportCommands;
class WritingAssemblyExportProgressOverlay;
class WritingAssemblyOutlineView;
class WritingAssemblySession;

// The Writing Assembly's content while a vault is open: boards and pool,
// the canvas and the outline side by side, the toolbar with the export
// menu and the outline toggle, and the drag that carries cards between
// pool and canvas. The drag lives here: the pool rows and canvas cards
// report their gestures, this view decides what the drop does. The export
// commands and the layout settings are handed in by the window.
class WritingAssemblyWorkspaceView final : public QWidget {
    Q_OBJECT

public:
    // Below this width the side columns take their compact widths.
    static constexpr int compactWidth = 1100;

    WritingAssemblyWorkspaceView(WritingAssemblySession &session, QSizeF canvasSize,
                                 WritingAssemblyExportCommands &exportCommands,
                                 WritingAssemblyLayoutSettings &layoutSettings, QWidget *parent = nullptr);
    ~WritingAssemblyWorkspaceView() override;

    // The drag operations, in workspace coordinates (the content below the
    // toolbar, origin at its top-left corner).
    void beginDrag(const WritingAssemblyWorkspaceDragSource &source, QPointF location);
    void updateDrag(QPointF location);
    void finishDrag(QPointF location);

    const std::optional<WritingAssemblyWorkspaceDragSession> &dragSession() const { return m_dragSession; }
    const WritingAssemblyWorkspaceFrameRegistry &frameRegistry() const { return m_registry; }
    // The content that the drag coordinates are measured in.
    QWidget *workspaceRoot() const { return m_root; }

    bool isOutlineVisible() const { return m_isOutlineVisible; }
    void toggleOutline();

    WritingAssemblyExportCommands &exportCommands() const { return m_exportCommands; }
    // The open "Export Failed" alert, or nullptr.
    QMessageBox *exportFailureAlert() const { return m_alert; }
    QSplitter *splitter() const { return m_splitter; }
    WritingAssemblyBoardListView *boardList() const { return m_boardList; }
    WritingAssemblyCanvasView *canvas() const { return m_canvas; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildToolbar();
    WritingAssemblyDragCallbacks globalDragCallbacks();
    void setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag);
    // Keeps the drag of a pool card on that card when a refresh of the
    // vault changed the key the pool holds it by.
    void followDraggedPoolCard();
    void updateAttachPreview();
    void updateExportMenu();
    void updateOutlineToggle();
    void updateColumnWidths();
    void saveSplit();
    void restoreSplit();
    void showExportError();

    WritingAssemblySession &m_session;
    WritingAssemblyWorkspaceFrameRegistry m_registry;
    std::optional<WritingAssemblyWorkspaceDragSession> m_dragSession;
    // The reference of the pool card being dragged, as the pool held it last.
    std::optional<WritingAssemblyCardReference> m_draggedPoolReference;
    bool m_isOutlineVisible = true;
    std::optional<bool> m_isCompact;

    WritingAssemblyExportCommands &m_exportCommands;
    WritingAssemblyLayoutSettings &m_layoutSettings;
    QWidget *m_root = nullptr;
    QSplitter *m_splitter = nullptr;
    WritingAssemblyBoardListView *m_boardList = nullptr;
    WritingAssemblyCanvasView *m_canvas = nullptr;
    WritingAssemblyOutlineView *m_outline = nullptr;
    WritingAssemblyDragAvatarView *m_avatar = nullptr;
    WritingAssemblyExportProgressOverlay *m_overlay = nullptr;
    QToolButton *m_exportButton = nullptr;
    QToolButton *m_outlineToggle = nullptr;
    QPointer<QMessageBox> m_alert;
};

} // namespace sarvinel
