/*
 * Draws a filled button with an optional symbol before its title, and reports the sizes that go
 * with that drawing. The hints and the painting use the same padding, symbol space and demi-bold
 * font, so a button given its hinted width shows its whole title. A narrower one elides the title,
 * down to a width that holds just the symbol.
 */
#include "ui/ProminentButton.h"

#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QPainter>
#include <QtMath>

namespace sarvinel {

namespace {

constexpr int horizontalPadding = 12;
constexpr int buttonHeight = 26;
constexpr int buttonSymbolSize = 14;
constexpr int symbolSpacing = 6;
constexpr qreal radius = 6;

QFont titleFont(const QFont &base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

ProminentButton::ProminentButton(const QString &systemImage, QWidget *parent)
    : QPushButton(parent)
    , m_systemImage(systemImage)
{
    // Push buttons in a dialog are auto-default, which would let Enter press this one.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int ProminentButton::symbolSpace() const
{
    return m_systemImage.isEmpty() ? 0 : buttonSymbolSize + symbolSpacing;
}

QSize ProminentButton::sizeHint() const
{
    // Rounded up: a title that gets exactly its rounded width can be elided.
    const int title = qCeil(QFontMetricsF(titleFont(font())).horizontalAdvance(text()));
    return QSize(2 * horizontalPadding + symbolSpace() + title, buttonHeight);
}

QSize ProminentButton::minimumSizeHint() const
{
    return QSize(2 * horizontalPadding + (m_systemImage.isEmpty() ? 0 : buttonSymbolSize), buttonHeight);
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    QColor fill = colors.color(QPalette::Highlight);
    QColor ink = colors.color(QPalette::HighlightedText);
    // Tested first, so that a disabled button keeps its faded fill even while it is down.
    if (!isEnabled()) {
        fill = ViewPalette::primaryText(colors);
        fill.setAlphaF(0.12f);
        ink = ViewPalette::tertiaryText(colors);
    } else if (isDown()) {
        fill = fill.darker(115);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 1.0, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), radius - 2, radius - 2);
    }

    const QFont font = titleFont(this->font());
    const QFontMetrics metrics(font);
    // At the minimum width with a symbol, 38, this is 38 - 24 - 20 = -6, hence the floor of 0
    // below.
    const int available = width() - 2 * horizontalPadding - symbolSpace();
    const QString title = metrics.horizontalAdvance(text()) <= available
        ? text()
        : metrics.elidedText(text(), Qt::ElideRight, std::max(0, available));
    const int contentWidth = symbolSpace() + metrics.horizontalAdvance(title);
    // Never left of the padding: at width 38 the centred position would be 9 or less, while 12
    // puts the 14 pixel symbol exactly between the paddings.
    const int left = std::max(horizontalPadding, (width() - contentWidth) / 2);
    if (!m_systemImage.isEmpty())
        painter.drawPixmap(left, (height() - buttonSymbolSize) / 2,
            SymbolIcon::pixmap(m_systemImage, ink, buttonSymbolSize, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(left + symbolSpace(), 0, metrics.horizontalAdvance(title) + 1, height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

} // namespace sarvinel
