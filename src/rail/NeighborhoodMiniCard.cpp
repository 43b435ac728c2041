/*
 * Paints a small passive card: an optional prefix and the card's ID on one header line, the
 * wrapped title below. Measuring and painting share the same font, header height and title line
 * helpers, so the height asked for at a width is the height the painting fills. Nothing is cached,
 * so a new width or font counts from the next call on.
 */
#include "rail/NeighborhoodMiniCard.h"

#include "ui/ContextMiniCard.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"

#include <QPainter>

namespace sarvinel {

namespace {
constexpr int neighborhoodHeaderSpacing = 6;
constexpr int lineSpacing = 3;
} // namespace

NeighborhoodMiniCard::NeighborhoodMiniCard(const ZettelCard &card, const std::optional<QString> &prefix,
    bool isSelected, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
    , m_prefix(prefix)
    , m_isSelected(isSelected)
{
    // With a prefix the label reads "Next, 12a, Roots", without one "12a, Roots".
    QString label = card.zettelID + QStringLiteral(", ") + card.title;
    if (prefix)
        label.prepend(*prefix + QStringLiteral(", "));
    setIdentifier(this, QStringLiteral("placement.neighbor.") + card.zettelID, label);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QFont NeighborhoodMiniCard::prefixFont() const
{
    return RailPalette::caption2(font(), QFont::DemiBold);
}

QFont NeighborhoodMiniCard::addressFont() const
{
    return RailPalette::monospacedCaption(font(), QFont::DemiBold);
}

QFont NeighborhoodMiniCard::titleFont() const
{
    return RailPalette::caption(font());
}

int NeighborhoodMiniCard::headerHeight() const
{
    // Prefix and address share one line, so the taller font sets its height.
    return std::max(QFontMetrics(prefixFont()).height(), QFontMetrics(addressFont()).height());
}

QStringList NeighborhoodMiniCard::titleLinesAt(int width) const
{
    return wrappedLines(m_card.title, titleFont(), width - 2 * padding, maxTitleLines);
}

QStringList NeighborhoodMiniCard::titleLines() const
{
    return titleLinesAt(width());
}

int NeighborhoodMiniCard::heightForWidth(int width) const
{
    // A title that gives no lines still counts as one. With a header 14 high and two title lines
    // of 13 each, the height is 16 + 14 + 3 + 26 = 59.
    const qsizetype lines = std::max<qsizetype>(1, titleLinesAt(width).size());
    return 2 * padding + headerHeight() + lineSpacing + int(lines) * QFontMetrics(titleFont()).height();
}

QSize NeighborhoodMiniCard::sizeHint() const
{
    return QSize(160, heightForWidth(160));
}

QSize NeighborhoodMiniCard::minimumSizeHint() const
{
    // The address is elided when space is short, so an ellipsis between the paddings is the least
    // width.
    return QSize(2 * padding + QFontMetrics(addressFont()).horizontalAdvance(QStringLiteral("…")),
        heightForWidth(width() > 0 ? width() : 160));
}

void NeighborhoodMiniCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    paintRailSurface(painter, QRectF(rect()), railItemSurfaceColors(colors, {m_isSelected, true, 1.0, qreal(padding)}));

    const int right = width() - padding;
    int x = padding;
    const QRect header(padding, padding, right - padding, headerHeight());
    if (m_prefix) {
        const QFontMetrics metrics(prefixFont());
        painter.setFont(prefixFont());
        painter.setPen(RailPalette::secondaryText(colors));
        const QString prefix = metrics.elidedText(*m_prefix, Qt::ElideRight, right - x);
        painter.drawText(QRect(x, header.top(), right - x, header.height()), Qt::AlignLeft | Qt::AlignVCenter, prefix);
        // Moves on by the elided width, not the full one. At width 160 a prefix 40 wide puts the
        // address at 8 + 40 + 6 = 54, leaving 98 up to the right edge at 152.
        x += metrics.horizontalAdvance(prefix) + neighborhoodHeaderSpacing;
    }
    const QFontMetrics addressMetrics(addressFont());
    painter.setFont(addressFont());
    painter.setPen(m_isSelected ? RailPalette::accentText(colors) : RailPalette::primaryText(colors));
    // A prefix that fills the header pushes x past the right edge by the spacing; the clamp then
    // gives the address zero width.
    painter.drawText(QRect(x, header.top(), std::max(0, right - x), header.height()), Qt::AlignLeft | Qt::AlignVCenter,
        addressMetrics.elidedText(m_card.zettelID, Qt::ElideRight, std::max(0, right - x)));

    const QFontMetrics titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(RailPalette::primaryText(colors));
    // QRect::bottom() is the last row inside the rectangle, hence the 1. A header 14 high ends at
    // 21, so the title starts at 25, as heightForWidth counts it.
    int y = header.bottom() + 1 + lineSpacing;
    for (const QString &line : titleLines()) {
        painter.drawText(QRect(padding, y, right - padding, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            line);
        y += titleMetrics.height();
    }
}

} // namespace sarvinel
