/*
 * Draws the connected tabs above the rail and turns clicks and arrow keys into writes through the
 * strip's binding. A button keeps only its own look and reports to the strip; the strip finds the
 * neighbour, writes the binding and moves the focus. A write does not repaint the highlight by
 * itself: the buttons change when setSelectedTab is called on the strip. Buttons are stored by
 * their position in allContextRailTabs, which also sets the order on screen.
 */
#include "rail/ContextRailTabStrip.h"

#include "ui/RailPalette.h"
#include "ui/Identifiers.h"

#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr qreal smallestTitleScale = 0.85;

// The index into m_buttons. A tab absent from allContextRailTabs would give the list's size, one
// past its last valid index.
std::size_t position(ContextRailTab tab)
{
    return std::size_t(std::find(allContextRailTabs.begin(), allContextRailTabs.end(), tab)
        - allContextRailTabs.begin());
}

} // namespace

qreal connectedTabCornerRadius(const QRectF &rect, qreal radius)
{
    // Two corners share the width but only one fits in the height, hence the half. A tab 10 wide
    // and 28 high asked for radius 7 gets 5.
    return std::min({radius, rect.width() / 2, rect.height()});
}

QPainterPath railConnectedTabPath(const QRectF &rect, qreal radius, bool closed)
{
    const qreal r = connectedTabCornerRadius(rect, radius);
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    // The control point is the square corner itself, so the curve leaves and meets both edges
    // without a kink.
    path.quadTo(rect.left(), rect.top(), rect.left() + r, rect.top());
    path.lineTo(rect.right() - r, rect.top());
    path.quadTo(rect.right(), rect.top(), rect.right(), rect.top() + r);
    path.lineTo(rect.right(), rect.bottom());
    if (closed)
        path.closeSubpath();
    return path;
}

ContextRailTabButton::ContextRailTabButton(ContextRailTab tab, ContextRailTabStrip *strip)
    : QAbstractButton(strip)
    , m_tab(tab)
    , m_strip(strip)
{
    setIdentifier(this, QStringLiteral("mainBox.contextTab.") + rawValue(tab), title(tab));
    setText(title(tab));
    // Reachable from the keyboard for the arrow keys; a click keeps the
    // focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(minimumHeight);
    // The width hint is ignored, so with the equal stretch given in the strip every tab gets the
    // same share whatever its title's length.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { m_strip->selectTab(m_tab); });
    // Called although the flag is already false, to set the accessibility properties from the
    // start.
    setSelectedTab(false);
}

void ContextRailTabButton::setSelectedTab(bool selected)
{
    m_isSelected = selected;
    setProperty("accessibilityValue", selected ? tr("Selected") : tr("Not selected"));
    setProperty("accessibilitySelected", selected);
    update();
}

QFont ContextRailTabButton::titleFont() const
{
    QFont font = RailPalette::caption(this->font(), m_isSelected ? QFont::DemiBold : QFont::Medium);
    // Two pixels stay free on each side of the title.
    const qreal available = width() - 4;
    const qreal needed = QFontMetricsF(font).horizontalAdvance(text());
    // A title 60 wide with 54 available is scaled by 0.9; one 100 wide would need 0.54, stops at
    // 0.85 and is elided when painted. The second test avoids dividing by zero for an empty title
    // in a very narrow tab, where the available width is negative.
    if (needed > available && needed > 0)
        font.setPointSizeF(font.pointSizeF() * std::max(smallestTitleScale, available / needed));
    return font;
}

QSize ContextRailTabButton::sizeHint() const
{
    // Measured in the selected tab's heavier weight whether selected or not, so the hint stays the
    // same when the selection moves.
    const QFontMetrics metrics(RailPalette::caption(font(), QFont::DemiBold));
    return QSize(metrics.horizontalAdvance(text()) + 12, std::max(minimumHeight, metrics.height() + 8));
}

QSize ContextRailTabButton::minimumSizeHint() const
{
    // No minimum width, so titles never keep the rail from getting narrower.
    return QSize(0, sizeHint().height());
}

void ContextRailTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    const QRectF bounds(rect());
    const QColor separator = RailPalette::separator(colors);

    // The surface goes down before the title and the outline after it, so the fill cannot cover
    // either.
    if (m_isSelected) {
        painter.fillPath(railConnectedTabPath(bounds, cornerRadius, true), RailPalette::railBackground(colors));
    } else {
        // The rule under the strip, broken under the selected tab.
        painter.fillRect(QRectF(0, height() - 1, width(), 1), separator);
    }

    painter.setFont(titleFont());
    painter.setPen(RailPalette::withOpacity(RailPalette::primaryText(colors), m_isSelected ? 1.0 : 0.88));
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, width()));

    if (m_isSelected) {
        QPen pen(separator, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Half a point in, so that the whole line lies on the tab.
        painter.drawPath(railConnectedTabPath(bounds.adjusted(0.5, 0.5, -0.5, 0), cornerRadius, false));
    } else if (m_tab != allContextRailTabs.back()) {
        // A divider on the trailing edge, left out after the last tab. At the minimum height of 28
        // it is 14 high; the clamp keeps it from turning negative in a lower tab.
        painter.fillRect(QRectF(width() - 1, dividerInset, 1, std::max(0, height() - 2 * dividerInset)), separator);
    }

    if (hasFocus() && m_showsFocusRing) {
        painter.setPen(QPen(RailPalette::withOpacity(RailPalette::accent(colors), 0.7), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(3, 4, -3, -3), 5, 5);
    }
}

void ContextRailTabButton::keyPressEvent(QKeyEvent *event)
{
    // Key repeat included: holding an arrow steps on until the last tab.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // At either end nothing is selected, and the ignored event goes on to the parent widget.
        if (m_strip->stepFrom(m_tab, event->key() == Qt::Key_Right))
            event->accept();
        else
            event->ignore();
        // The base class must not see the arrows: it would move the focus itself, without
        // selecting a tab.
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ContextRailTabButton::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // stepFrom passes the Tab reason when it moves the focus, so the ring follows the arrow keys
    // as well.
    m_showsFocusRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

ContextRailTabStrip::ContextRailTabStrip(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.contextTabPicker"), tr("Context rail tabs"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, topPadding, sidePadding, 0);
    row->setSpacing(0);
    for (ContextRailTab tab : allContextRailTabs) {
        auto *button = new ContextRailTabButton(tab, this);
        m_buttons[position(tab)] = button;
        row->addWidget(button, 1);
    }
    // An empty binding stands in until the owner supplies one.
    setSelectedTab({});
}

void ContextRailTabStrip::setSelectedTab(const Binding<ContextRailTab> &selectedTab)
{
    // Stored before it is read, as later clicks write through this same copy. The highlight shows
    // the value at this moment, so call again after the value changes.
    m_selectedTab = selectedTab;
    const ContextRailTab selected = m_selectedTab.value();
    for (ContextRailTabButton *button : m_buttons)
        button->setSelectedTab(button->tab() == selected);
    setProperty("accessibilityValue", rawValue(selected));
}

std::optional<ContextRailTab> ContextRailTabStrip::focusedTab() const
{
    for (ContextRailTabButton *button : m_buttons) {
        if (button->hasFocus())
            return button->tab();
    }
    return std::nullopt;
}

ContextRailTabButton *ContextRailTabStrip::tabButton(ContextRailTab tab) const
{
    return m_buttons[position(tab)];
}

void ContextRailTabStrip::selectTab(ContextRailTab tab)
{
    m_selectedTab.setValue(tab);
}

bool ContextRailTabStrip::stepFrom(ContextRailTab tab, bool forward)
{
    const std::optional<ContextRailTab> next = adjacentContextRailTab(forward, tab);
    if (!next)
        return false;
    // Selection first, then focus, so that the keyboard lands on the newly chosen tab and the next
    // arrow steps from there.
    selectTab(*next);
    tabButton(*next)->setFocus(Qt::TabFocusReason);
    return true;
}

void ContextRailTabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), RailPalette::tabStripBackground(palette()));
}

} // namespace sarvinel
