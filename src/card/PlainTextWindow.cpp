#include "card/PlainTextWindow.h"

#include "card/PlainTextHeight.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace sarvinel {

PlainTextWindow::PlainTextWindow(QPlainTextEdit &view, PlainTextBlockHeights &heights, QWidget &host)
    : QObject(&host)
    , m_view(view)
    , m_heights(heights)
    , m_host(host)
    , m_viewport(view.viewport())
{
    // The view scrolls itself through its scroll bar (wheel, drag past its
    // edge) or directly (caret, pages); either way it then asks for a
    // repaint of what it shows.
    connect(m_view.verticalScrollBar(), &QScrollBar::valueChanged, this, &PlainTextWindow::noteViewScroll);
    connect(&m_view, &QPlainTextEdit::updateRequest, this, &PlainTextWindow::noteViewScroll);
    m_viewport->installEventFilter(this);
}

void PlainTextWindow::setShownArea(std::optional<QRect> area)
{
    m_shownArea = area;
    place();
}

qreal PlainTextWindow::topOfLine(int line)
{
    return line == 0 ? 0 : m_heights.visualLineTop(line);
}

void PlainTextWindow::place()
{
    if (m_isPlacing)
        return;
    const QScopedValueRollback<bool> placing(m_isPlacing, true);
    QScrollBar *scrollBar = m_view.verticalScrollBar();
    const QRect whole = m_host.rect();
    if (!m_shownArea || whole.height() <= m_shownArea->height()) {
        if (m_topLine) {
            m_topLine.reset();
            scrollBar->setValue(0);
        }
        if (m_view.geometry() != whole)
            m_view.setGeometry(whole);
        measureShownBlocks(scrollBar->value(), whole.height());
        return;
    }
    // The lines are measured at the view's width: a new width first.
    if (m_view.width() != whole.width())
        m_view.resize(whole.width(), m_view.height());

    const int shownTop = std::clamp(m_shownArea->top(), 0, whole.height() - 1);
    const int shownBottom = std::clamp(m_shownArea->top() + m_shownArea->height(), shownTop + 1, whole.height());
    int line = m_heights.visualLineAt(shownTop);
    const int top = qRound(topOfLine(line));
    // The view scrolls only as far as shows its last line at its bottom; so
    // near the end of the text it ends just below the text's bottom margin,
    // which keeps the line at its top one it can scroll to.
    const int textBottom = int(std::floor(m_heights.textHeight())) + 2;
    const int bottom = std::min(shownBottom, std::max(textBottom, top + 1));
    const QRect window(0, top, whole.width(), std::max(1, bottom - top));
    if (m_view.geometry() != window)
        m_view.setGeometry(window);
    scrollBar->setValue(line);
    if (scrollBar->value() != line) {
        // It could not scroll that far after all: the view goes where the
        // line it shows first belongs.
        line = scrollBar->value();
        m_view.move(0, qRound(topOfLine(line)));
    }
    m_topLine = line;
    measureShownBlocks(line, window.height());
}

void PlainTextWindow::measureShownBlocks(int topLine, int height)
{
    // The view lays out what it shows as it paints; the heights of those
    // blocks replace their estimates now, before anything is placed by
    // them.
    const QTextBlock top = m_view.document()->findBlockByLineNumber(topLine);
    if (top.isValid())
        m_heights.measureShownBlocks(top.blockNumber(), height);
}

void PlainTextWindow::noteViewScroll()
{
    if (m_isPlacing)
        return;
    if (!m_topLine) {
        // The view shows the part it scrolled to itself: the blocks there
        // are measured before they are painted.
        if (!m_isMeasureScheduled && m_heights.hasEstimates()) {
            m_isMeasureScheduled = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_isMeasureScheduled = false;
                    if (!m_topLine)
                        measureShownBlocks(m_view.verticalScrollBar()->value(), m_view.viewport()->height());
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (m_isFollowScheduled || m_view.verticalScrollBar()->value() == *m_topLine)
        return;
    // Followed once the view is done scrolling: in the middle of it the view
    // does not yet hold the line it settles on. Before the next paint,
    // which is posted at a lower priority.
    m_isFollowScheduled = true;
    QMetaObject::invokeMethod(this, &PlainTextWindow::followViewScroll, Qt::QueuedConnection);
}

void PlainTextWindow::followViewScroll()
{
    m_isFollowScheduled = false;
    if (!m_topLine)
        return;
    const int line = m_view.verticalScrollBar()->value();
    if (line == *m_topLine)
        return;
    // The scroll area moves by as much as the text moved in the view, so
    // that the text stays where it is now shown.
    emit scrollRequested(qRound(topOfLine(line)) - m_view.y());
    // Also when the scroll area did not move (it is at its end): the view
    // goes back to the line the shown part starts with.
    place();
}

bool PlainTextWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll area scrolls the text, never the view alone: left to it,
    // the wheel event goes on to the view's parents.
    if (watched == m_viewport && event->type() == QEvent::Wheel && m_topLine) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sarvinel
