/*
 * Lets one child widget keep the width it needs inside a frame that may be narrower. The height a
 * parent layout asks for and the geometry set here go through the same width rule, so both agree.
 * Placement runs on resize, on show and when the child's layout changes.
 */
#include "ui/OverflowClip.h"

#include <QEvent>

#include <algorithm>

namespace sarvinel {

OverflowClip::OverflowClip(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    m_content->setParent(this);
    m_content->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Ignored, m_content->sizePolicy().verticalPolicy());
    policy.setHeightForWidth(m_content->sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
}

int OverflowClip::contentWidth(int width) const
{
    // With a child minimum of 900, a frame 300 wide gives 900, and the right 600 are cut off.
    return std::max(width, m_content->minimumSizeHint().width());
}

QSize OverflowClip::sizeHint() const
{
    return m_content->sizeHint();
}

QSize OverflowClip::minimumSizeHint() const
{
    return QSize(0, m_content->minimumSizeHint().height());
}

bool OverflowClip::hasHeightForWidth() const
{
    return m_content->hasHeightForWidth();
}

int OverflowClip::heightForWidth(int width) const
{
    return m_content->heightForWidth(contentWidth(width));
}

void OverflowClip::placeContent()
{
    const int width = contentWidth(this->width());
    const int height = m_content->hasHeightForWidth() ? std::max(this->height(), m_content->heightForWidth(width))
                                                      : this->height();
    m_content->setGeometry(0, 0, width, height);
}

bool OverflowClip::event(QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeContent();
    return QWidget::event(event);
}

bool OverflowClip::eventFilter(QObject *watched, QEvent *event)
{
    // The content's rows changed: its needs travel up as this frame's own.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // Placed at once: a resize event comes only if the frame's own size changes.
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sarvinel
