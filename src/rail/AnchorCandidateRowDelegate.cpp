/*
 * Draws a row straight from model roles, with no child widgets. The size hint and the painting
 * share the same fonts and spacing constants, so a change to the vertical layout in paint must be
 * matched in rowHeight or rows will overlap or be clipped. Painting goes from the surface and
 * focus ring to the address column, then down the text column through title, reason and body,
 * moving one y position along.
 */
#include "rail/AnchorCandidateRowDelegate.h"

#include "rail/AnchorCandidateListModel.h"
#include "ui/ContextMiniCard.h"
#include "ui/OneLineText.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "ui/ViewPalette.h"

#include <QFontDatabase>
#include <QPainter>

namespace sarvinel {

namespace {

// Two lines of a rail-wide row never need more of a long body than this;
// the rest is not laid out.
constexpr qsizetype bodyCharactersLaidOut = 600;

} // namespace

AnchorCandidateRowDelegate::AnchorCandidateRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// The system's fixed-width font, set to the callout size so that the address matches the title
// beside it.
QFont AnchorCandidateRowDelegate::addressFont(const QFont &base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(ViewPalette::font(base, ViewPalette::TextStyle::callout).pointSizeF());
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont AnchorCandidateRowDelegate::titleFont(const QFont &base)
{
    return ViewPalette::font(base, ViewPalette::TextStyle::callout, QFont::DemiBold);
}

QFont AnchorCandidateRowDelegate::captionFont(const QFont &base)
{
    return RailPalette::caption(base);
}

// Room for the full body is counted even when a card has less. With a title line of 18 and a
// caption line of 14 this gives 20 + 18 + 3 + 14 + 3 + 28 + 8 = 94.
int AnchorCandidateRowDelegate::rowHeight(const QFont &font)
{
    const int title = std::max(QFontMetrics(titleFont(font)).height(), QFontMetrics(addressFont(font)).height());
    const int caption = QFontMetrics(captionFont(font)).height();
    return 2 * padding + title + lineSpacing + caption + lineSpacing + maxBodyLines * caption + rowSpacing;
}

QSize AnchorCandidateRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Only the height is worked out; paint takes its width from the option's rectangle.
    return QSize(200, rowHeight(option.font));
}

void AnchorCandidateRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
    const QModelIndex &index) const
{
    const QPalette &colors = option.palette;
    const bool isSelected = index.data(AnchorCandidateListModel::SelectedRole).toBool();
    // The gap between rows and the scroll bar margin belong to the item's rectangle but stay
    // unpainted, which is what separates the surfaces.
    const QRect surface = option.rect.adjusted(0, 0, -trailingPadding, -rowSpacing);

    // The painter is shared with the view, so pen and font changes must be undone by the restore
    // at the end.
    painter->save();
    paintRailSurface(*painter, QRectF(surface),
        railItemSurfaceColors(colors, {isSelected, true, 1.0, qreal(padding)}));
    paintRailRowFocusRing(*painter, option, surface);

    const QRect content = surface.adjusted(padding, padding, -padding, -padding);
    const int indentation = index.data(AnchorCandidateListModel::IndentationRole).toInt();
    const QFont address = addressFont(option.font);
    const QFont title = titleFont(option.font);
    const QFont caption = captionFont(option.font);
    const QFontMetrics addressMetrics(address);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics captionMetrics(caption);
    // The taller of the two fonts sets the line, as in rowHeight; both texts are centred in it
    // vertically.
    const int firstLine = std::max(addressMetrics.height(), titleMetrics.height());

    // The address column, top-aligned with the title.
    const int addressLeft = content.left() + indentation;
    painter->setFont(address);
    painter->setPen(isSelected ? RailPalette::accentText(colors) : RailPalette::secondaryText(colors));
    painter->drawText(QRect(addressLeft, content.top(), addressColumnWidth, firstLine),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        addressMetrics.elidedText(index.data(AnchorCandidateListModel::AddressRole).toString(), Qt::ElideRight,
            addressColumnWidth));

    // The address column keeps its width at any depth, so indentation moves the text column too
    // and narrows it.
    const int textLeft = addressLeft + addressColumnWidth + columnSpacing;
    // QRect::right() is the last pixel inside, hence the + 1. A row 300 wide at x = 0 without
    // indentation has its content from 10 to 285 and its text from 94, so 192 remain. A deep
    // address in a narrow rail could go below zero, which the maximum stops.
    const int textWidth = std::max(0, content.right() + 1 - textLeft);
    int y = content.top();
    painter->setFont(title);
    painter->setPen(RailPalette::primaryText(colors));
    painter->drawText(QRect(textLeft, y, textWidth, firstLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        elidedOneLine(titleMetrics, index.data(AnchorCandidateListModel::TitleRole).toString(), textWidth));
    y += firstLine + lineSpacing;

    painter->setFont(caption);
    painter->setPen(RailPalette::secondaryText(colors));
    painter->drawText(QRect(textLeft, y, textWidth, captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        elidedOneLine(captionMetrics, index.data(AnchorCandidateListModel::ReasonRole).toString(), textWidth));
    y += captionMetrics.height() + lineSpacing;

    // Cut before wrapping, so the cost of painting does not grow with the length of the card.
    const QString body = index.data(AnchorCandidateListModel::BodyRole).toString().left(bodyCharactersLaidOut);
    // At most maxBodyLines lines come back, the number rowHeight reserves; each is drawn
    // separately to keep the caption line height.
    for (const QString &line : wrappedLines(body, caption, textWidth, maxBodyLines)) {
        painter->drawText(QRect(textLeft, y, textWidth, captionMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += captionMetrics.height();
    }
    painter->restore();
}

} // namespace sarvinel
