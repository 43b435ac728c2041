/*
 * Stacks the toolbar, a separator and the scrolled canvas, and ties them to the session. A state
 * change runs `refresh`, which saves if the zoom in force has moved and then refreshes the
 * content. The event filter records the size of the scroll viewport, and the toolbar reads it
 * through a callback when it fits or organizes.
 */
#include "assembly/views/WritingAssemblyCanvasView.h"

#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyCanvasContent.h"
#include "assembly/views/WritingAssemblyCanvasToolbar.h"
#include "assembly/views/WritingAssemblyCanvasZoom.h"
#include "ui/PicturedScrollBar.h"
#include "ui/SeparatorLine.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sarvinel {

WritingAssemblyCanvasView::WritingAssemblyCanvasView(WritingAssemblySession &session, QSizeF canvasSize,
                                                     WritingAssemblyWorkspaceFrameRegistry &registry,
                                                     WritingAssemblyDragCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_zoomInForce(WritingAssemblyCanvasZoom::zoomInForce(session.state()))
{
    setObjectName(QStringLiteral("writingAssembly.canvas"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The callback reads the member on each call, so the toolbar gets the latest size and not the
    // one at construction.
    m_toolbar = new WritingAssemblyCanvasToolbar(session, [this] { return m_viewportSize; }, this);
    layout->addWidget(m_toolbar);
    layout->addWidget(new SeparatorLine(Qt::Horizontal, this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("writingAssembly.canvas.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    PicturedScrollBar::install(*m_scroll);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The canvas takes the keyboard, not the scroll area around it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_content = new WritingAssemblyCanvasContent(session, canvasSize, std::move(callbacks));
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll, 1);
    // The viewport is watched, not this widget, because its size is the visible canvas area
    // without the toolbar.
    m_scroll->viewport()->installEventFilter(this);
    registry.report(WritingAssemblyWorkspaceMeasuredElement::canvasContent(), m_content);

    connect(&m_session, &WritingAssemblySession::stateChanged, this, &WritingAssemblyCanvasView::refresh);
    // The content forgets its cards before the refresh, so that the refresh works from the new
    // index.
    connect(&m_session, &WritingAssemblySession::vaultIndexChanged, this, [this] {
        m_content->forgetCards();
        refresh();
    });
    // `m_zoomInForce` was set from the same state, so this first refresh does not cause a save by
    // itself.
    refresh();
}

void WritingAssemblyCanvasView::refresh()
{
    // Every change of the zoom in force is saved, whatever made it: the
    // slider, a button, a fit, or a switch to a board of another zoom.
    const double zoom = WritingAssemblyCanvasZoom::zoomInForce(m_session.state());
    if (zoom != m_zoomInForce) {
        // Remembered before saving, so a refresh that came during the save would find no
        // difference and not save again.
        m_zoomInForce = zoom;
        m_session.saveState();
    }
    m_content->refresh();
}

bool WritingAssemblyCanvasView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the size is noted; the zoom stays as it is, and the event goes on to the viewport.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_viewportSize = QSizeF(m_scroll->viewport()->size());
    return QWidget::eventFilter(watched, event);
}

} // namespace sarvinel
