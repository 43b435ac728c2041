/*
 * Turns one left-button press, its moves and its release into drag callbacks. The stored press
 * location marks a gesture in progress: press sets it, move and release return false without it,
 * and release clears it.
 */
#include "assembly/views/WritingAssemblyDragGesture.h"

#include <QLineF>
#include <QMouseEvent>

namespace sarvinel {

bool WritingAssemblyDragGesture::press(const QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    m_pressLocation = event->globalPosition();
    m_isDragging = false;
    return true;
}

bool WritingAssemblyDragGesture::move(const QMouseEvent *event, const WritingAssemblyWorkspaceDragSource &source,
                                      const WritingAssemblyDragCallbacks &callbacks)
{
    if (!m_pressLocation || !(event->buttons() & Qt::LeftButton))
        return false;
    const QPointF location = event->globalPosition();
    // The distance counts only until the drag has begun, so coming back near the press point does
    // not end it. Exactly 3 points already begins it.
    if (!m_isDragging && QLineF(*m_pressLocation, location).length() < minimumDistance)
        return true;
    m_isDragging = true;
    if (callbacks.beginDrag)
        callbacks.beginDrag(source, *m_pressLocation);
    if (callbacks.updateDrag)
        callbacks.updateDrag(location);
    return true;
}

bool WritingAssemblyDragGesture::release(const QMouseEvent *event, const WritingAssemblyDragCallbacks &callbacks)
{
    if (!m_pressLocation || event->button() != Qt::LeftButton)
        return false;
    // Kept aside because the state is cleared before finishDrag runs; a callback that starts or
    // queries a gesture finds this one over.
    const bool wasDragging = m_isDragging;
    m_pressLocation.reset();
    m_isDragging = false;
    if (wasDragging && callbacks.finishDrag)
        callbacks.finishDrag(event->globalPosition());
    return wasDragging;
}

} // namespace sarvinel
