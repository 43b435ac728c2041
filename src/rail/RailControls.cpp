/*
 * Supplies the small widgets that rail views are built from: a symbol, an icon button, a clickable
 * area and a separator line. The symbol and the line look up their colour at each paint, while the
 * button holds a finished icon and makes it anew on a palette change. The clickable area passes
 * mouse and keyboard activation to one callback, which may be empty.
 */
#include "rail/RailControls.h"

#include "ui/RailPalette.h"
#include "ui/Identifiers.h"
#include "ui/SymbolIcon.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace sarvinel {

RailSymbolView::RailSymbolView(const QString &symbol, int size, RailTextLabel::ColorRole color, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(std::move(color))
{
    setProperty("symbol", symbol);
    setFixedSize(size, size);
}

void RailSymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, SymbolIcon::pixmap(symbol(), color(), m_size, devicePixelRatioF()));
}

RailIconButton::RailIconButton(const QString &title, const QString &symbol, const QString &identifier,
    RailTextLabel::ColorRole tint, QWidget *parent)
    : QToolButton(parent)
    , m_tint(std::move(tint))
{
    setIdentifier(this, identifier, title);
    // Has to be set before applyIcon, which reads the symbol's name back from this property.
    setProperty("symbol", symbol);
    setAutoRaise(true);
    setToolTip(title);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(iconSide, iconSide));
    applyIcon();
}

void RailIconButton::applyIcon()
{
    setIcon(SymbolIcon::icon(symbol(), m_tint(palette()), iconSide));
}

void RailIconButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyIcon();
}

RailClickArea::RailClickArea(std::function<void()> clicked, QWidget *parent)
    : QWidget(parent)
    , m_clicked(std::move(clicked))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // By the keyboard only: a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

// Acts on release inside the area, so a press can be taken back by dragging off it.
void RailClickArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_clicked)
        m_clicked();
}

void RailClickArea::keyPressEvent(QKeyEvent *event)
{
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that one is allowed. Other combinations,
    // such as Ctrl+Return, go to the base class, which leaves them for the parent.
    if (!activates || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_clicked)
        m_clicked();
}

RailSeparatorLine::RailSeparatorLine(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RailSeparatorLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), RailPalette::separator(palette()));
}

} // namespace sarvinel
