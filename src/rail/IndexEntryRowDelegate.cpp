/*
 * Draws each collapsed term row directly, without a widget, and turns mouse releases into signals.
 * geometry() is the one source for where title, count and symbol lie: paint draws into its
 * rectangles and editorEvent tests clicks against them, so a layout change reaches both. Row
 * heights come from the font, or from the model's ExpandedHeightRole once a selected row has its
 * expanded widget.
 */
#include "rail/IndexEntryRowDelegate.h"

#include "rail/IndexEntryListModel.h"
#include "ui/OneLineText.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "ui/SymbolIcon.h"

#include <QMouseEvent>
#include <QPainter>

namespace sarvinel {

namespace {

QFont titleFont(const QFont &base)
{
    return RailPalette::caption(base, QFont::DemiBold);
}

QFont countFont(const QFont &base)
{
    return RailPalette::caption2(base);
}

// The tallest of both fonts and the actions button decides, so a small font still leaves room for
// a 22-pixel button.
int headerHeight(const QFont &font)
{
    return std::max({QFontMetrics(titleFont(font)).height(), QFontMetrics(countFont(font)).height(),
        IndexEntryRowDelegate::actionsSide});
}

} // namespace

IndexEntryRowDelegate::IndexEntryRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

int IndexEntryRowDelegate::rowHeight(const QFont &font)
{
    // With a header of 22 this gives 22 + 16 + 2 = 40. geometry() takes the same insets and
    // spacing off again, so the two must change together.
    return headerHeight(font) + 2 * verticalInset + rowSpacing;
}

QSize IndexEntryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The expanded height excludes the gap between rows, which is added here: a widget of 100
    // takes a row of 102.
    const int expanded = index.data(IndexEntryListModel::ExpandedHeightRole).toInt();
    if (expanded > 0)
        return QSize(200, expanded + rowSpacing);
    // The initial -1 forces a first measurement; later only a different font does.
    if (m_measuredHeight < 0 || option.font != m_measuredFont) {
        m_measuredFont = option.font;
        m_measuredHeight = rowHeight(option.font);
    }
    return QSize(200, m_measuredHeight);
}

// Works from right to left, so the title gets what is left. In a row at x 0, 200 wide, with a
// count 50 wide, the content spans 10 to 189, the actions start at 168, the count at 110, and the
// title is 92 wide from 10. In a very narrow row the title width stops at 0.
IndexEntryRowDelegate::Geometry IndexEntryRowDelegate::geometry(const QRect &row, const QFont &font,
    const QString &countText)
{
    const QRect content = row.adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset - rowSpacing);
    const int countWidth = QFontMetrics(countFont(font)).horizontalAdvance(countText);
    Geometry parts;
    parts.actions = QRect(content.right() + 1 - actionsSide, content.top(), actionsSide, content.height());
    parts.count = QRect(parts.actions.left() - headerSpacing - countWidth, content.top(), countWidth, content.height());
    parts.title = QRect(content.left(), content.top(), std::max(0, parts.count.left() - headerSpacing - content.left()),
        content.height());
    return parts;
}

void IndexEntryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A selected row is covered by its expanded widget.
    if (index.data(IndexEntryListModel::ExpandedHeightRole).toInt() > 0)
        return;
    const QPalette &colors = option.palette;
    const bool isSelected = index.data(IndexEntryListModel::SelectedRole).toBool();
    const QString countText = index.data(IndexEntryListModel::CountTextRole).toString();
    const Geometry parts = geometry(option.rect, option.font, countText);

    painter->save();
    // The spacing stays outside the surface, so neither the selection outline nor the separator
    // runs into the gap before the next row.
    const QRect surface = option.rect.adjusted(0, 0, 0, -rowSpacing);
    if (isSelected) {
        // Selected, until its expanded widget covers it.
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(RailPalette::withOpacity(RailPalette::accent(colors), 0.88), 1.0));
        painter->setBrush(RailPalette::selectionTint(colors));
        painter->drawRoundedRect(QRectF(surface).adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
    } else {
        painter->fillRect(QRect(surface.left() + 8, surface.bottom(), surface.width() - 16, 1),
            RailPalette::separator(colors));
    }
    paintRailRowFocusRing(*painter, option, surface);

    const QFont title = titleFont(option.font);
    painter->setFont(title);
    painter->setPen(RailPalette::primaryText(colors));
    painter->drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        elidedOneLine(QFontMetrics(title), index.data(IndexEntryListModel::TitleRole).toString(), parts.title.width()));
    painter->setFont(countFont(option.font));
    painter->setPen(RailPalette::secondaryText(colors));
    painter->drawText(parts.count, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, countText);
    // center() rounds down for an even width, and the + 1 makes up for it: actions from 168 to 189
    // have their centre at 178, so the symbol covers 171 to 186 with three pixels free on either
    // side.
    const QRect symbol(parts.actions.center().x() - symbolSide / 2 + 1, parts.actions.center().y() - symbolSide / 2 + 1,
        symbolSide, symbolSide);
    painter->drawPixmap(symbol,
        SymbolIcon::pixmap(QStringLiteral("ellipsis.circle"), RailPalette::link(colors), symbolSide,
            painter->device() ? painter->device()->devicePixelRatioF() : 1.0));
    painter->restore();
}

bool IndexEntryRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The count text has to be the one paint used, since its width moves the title's right edge. A
    // release on the count or in the gaps matches neither part and is left unhandled.
    const Geometry parts = geometry(option.rect, option.font, index.data(IndexEntryListModel::CountTextRole).toString());
    const QPoint at = mouse->position().toPoint();
    if (parts.actions.contains(at)) {
        emit actionsRequested(index, mouse->globalPosition().toPoint());
        return true;
    }
    if (parts.title.contains(at)) {
        emit openRequested(index);
        return true;
    }
    return false;
}

} // namespace sarvinel
