/*
 * Draws each row straight from the model's roles without the base class's painting, so highlight,
 * pin and mark follow the model's data and not the view's own selection state. Two static
 * rectangles place the pin button and the mark for painting and tool tips, and the button's also
 * for clicks, so a change there moves what is drawn and what responds together. A pin click spans
 * two events: the press remembers the row in m_pressedPin, and the release compares its row with
 * that before calling onTogglePin. The delegate changes no pin itself; it draws whatever state the
 * model reports next.
 */
#include "mainbox/MainBoxResultDelegate.h"

#include "mainbox/MainBoxResultModel.h"
#include "ui/OneLineText.h"
#include "ui/PlainToolTip.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace sarvinel {

namespace {

constexpr int horizontalInset = 12;
constexpr int verticalInset = 5;
constexpr int idWidth = 112;
constexpr int titleSpacing = 10;
constexpr int lineSpacing = 4;
// Holds the mark, the gap and the button: 18 + 4 + 24 = 46. If markWidth, lineSpacing or pinSize
// changes, this has to follow, or the text runs under the mark or stops too early.
constexpr int utilityWidth = 46;
constexpr int utilityGap = 8;
constexpr int pinSize = 24;
constexpr int markWidth = 18;
constexpr int cornerRadius = 6;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

MainBoxResultDelegate::MainBoxResultDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// Relies on QRect's inclusive right edge: in a row at 0,0 of 400 by 54, right() is 399, so the
// button starts at 399 - 12 - 24 + 1 = 364 and ends at 387, which leaves 12 pixels free. Its top
// is 26 - 12 = 14.
QRect MainBoxResultDelegate::pinButtonRect(const QRect &row)
{
    return QRect(row.right() - horizontalInset - pinSize + 1, row.center().y() - pinSize / 2, pinSize, pinSize);
}

QRect MainBoxResultDelegate::indexStatusRect(const QRect &row)
{
    // Measured from the button's place whether or not the button is shown, so the mark stays put
    // when the pin appears; in a 400-wide row at 0 it covers 342 to 359.
    const QRect pin = pinButtonRect(row);
    return QRect(pin.left() - lineSpacing - markWidth, pin.top(), markWidth, pinSize);
}

QSize MainBoxResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), rowHeight);
}

void MainBoxResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QRect row = option.rect;
    const QPalette &palette = option.palette;
    const QColor accent = palette.color(QPalette::Highlight);
    const bool highlighted = index.data(MainBoxResultModel::HighlightedRole).toBool();
    const QColor selectedFill = withAlpha(accent, 0.14);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (highlighted) {
        QPainterPath shape;
        // Half a pixel inwards puts the 1-wide edge on pixel centres, so it stays inside the row
        // and is not smeared over two pixels.
        shape.addRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter->fillPath(shape, selectedFill);
        painter->setPen(QPen(ViewPalette::selectionEdge(palette, selectedFill, palette.color(QPalette::Base)), 1));
        painter->drawPath(shape);
    }

    const int textLeft = row.left() + horizontalInset;
    // The room for mark and button stays free even when neither is shown, so the text is not cut
    // anew as the highlight moves. In a 400-wide row at 0 the limit is 399 - 12 - 46 - 8 = 333,
    // short of the mark at 342.
    const int textRight = row.right() - horizontalInset - utilityWidth - utilityGap;
    QFont titleFont = option.font;
    titleFont.setWeight(QFont::Medium);
    QFont idFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size; the row font's size replaces it so that
    // identifier and title match.
    idFont.setPointSizeF(option.font.pointSizeF());
    idFont.setWeight(QFont::DemiBold);
    QFont snippetFont = ViewPalette::font(option.font, ViewPalette::TextStyle::callout);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics snippetMetrics(snippetFont);
    const int contentHeight = titleMetrics.height() + lineSpacing + snippetMetrics.height();
    // Centres the two lines but keeps at least 5 above them: heights of 17 and 15 give 17 + 4 + 15
    // = 36 and an offset of 9, while a content height of 50 would give 2 and is raised to 5.
    const int top = row.top() + qMax(verticalInset, (row.height() - contentHeight) / 2);

    const bool placed = index.data(MainBoxResultModel::PlacedRole).toBool();
    // The highlight decides first; without it, a card that is not placed stands out in the accent
    // colour.
    const QColor idColor = highlighted ? ViewPalette::primaryText(palette)
                                       : (placed ? ViewPalette::secondaryText(palette) : ViewPalette::accentText(palette));
    const QRect idRect(textLeft, top, idWidth, titleMetrics.height());
    painter->setFont(idFont);
    painter->setPen(idColor);
    painter->drawText(idRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(idFont).elidedText(index.data(MainBoxResultModel::DisplayIDRole).toString(),
                                                      Qt::ElideRight, idWidth));
    // With the row at 0 and 400 wide, idRect ends at 123, so the title starts at 134 and is 333 -
    // 123 - 10 = 200 wide. A row too narrow for a title gives 0, not a negative width.
    const QRect titleRect(idRect.right() + 1 + titleSpacing, top, qMax(0, textRight - idRect.right() - titleSpacing),
                          titleMetrics.height());
    painter->setFont(titleFont);
    painter->setPen(ViewPalette::primaryText(palette));
    // A tab is drawn as a blank, and measured as one here.
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        elidedOneLine(titleMetrics, index.data(MainBoxResultModel::TitleRole).toString(), titleRect.width()));
    const QRect snippetRect(textLeft, top + titleMetrics.height() + lineSpacing, qMax(0, textRight - textLeft),
                            snippetMetrics.height());
    painter->setFont(snippetFont);
    // A selected row's tint takes contrast from the excerpt's small text.
    painter->setPen(highlighted ? ViewPalette::smallSecondaryText(
                                      palette, ViewPalette::laidOver(selectedFill, palette.color(QPalette::Base)))
                                : ViewPalette::secondaryText(palette));
    painter->drawText(snippetRect, Qt::AlignLeft | Qt::AlignVCenter,
        elidedOneLine(snippetMetrics, index.data(MainBoxResultModel::SnippetRole).toString(), snippetRect.width()));

    // The tip's text also decides whether the mark is drawn, so there is no separate flag to keep
    // in step with it.
    if (!index.data(MainBoxResultModel::IndexStatusToolTipRole).toString().isEmpty()) {
        const QRect mark = indexStatusRect(row);
        painter->setOpacity(0.72);
        painter->drawPixmap(mark.left() + (mark.width() - 12) / 2, mark.top() + (mark.height() - 12) / 2,
                            SymbolIcon::pixmap(QStringLiteral("checkmark.circle"), ViewPalette::tertiaryText(palette),
                                               12, painter->device()->devicePixelRatioF()));
        // Without this the pin drawn next would be faded too.
        painter->setOpacity(1.0);
    }
    if (index.data(MainBoxResultModel::PinVisibleRole).toBool()) {
        const bool pinned = index.data(MainBoxResultModel::PinnedRole).toBool();
        const QRect pin = pinButtonRect(row);
        constexpr int symbolSize = 16;
        painter->drawPixmap(pin.left() + (pin.width() - symbolSize) / 2, pin.top() + (pin.height() - symbolSize) / 2,
                            SymbolIcon::pixmap(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                                               ViewPalette::secondaryText(palette), symbolSize,
                                               painter->device()->devicePixelRatioF()));
    }
    painter->restore();
}

bool MainBoxResultDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonPress
        || type == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool onPin = index.data(MainBoxResultModel::PinVisibleRole).toBool()
                           && pinButtonRect(option.rect).contains(mouse->position().toPoint());
        if (type != QEvent::MouseButtonRelease) {
            // Each press or double click overwrites the remembered row, so one off the button
            // clears it. The persistent index follows its row if rows move and turns invalid if
            // the model resets before the release, in which case nothing is pinned.
            m_pressedPin = onPin ? QPersistentModelIndex(index) : QPersistentModelIndex();
            // The press and double click on the button neither select nor open the row.
            if (onPin)
                return true;
        } else {
            // A press that chose the row shows its button under the pointer:
            // only a click that began on the button as shown then pins.
            const bool pressedOnPin = m_pressedPin.isValid() && m_pressedPin == index;
            // Cleared before the outcome is known, so one press leads to one toggle at most.
            m_pressedPin = QPersistentModelIndex();
            if (pressedOnPin) {
                // Letting go elsewhere in the same row cancels the pin, yet the release is still
                // consumed, as it belongs to a click that began on the button.
                if (onPin && onTogglePin)
                    onTogglePin(index.row());
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool MainBoxResultDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        QString tip;
        if (pinButtonRect(option.rect).contains(event->pos()))
            tip = index.data(MainBoxResultModel::PinToolTipRole).toString();
        else if (indexStatusRect(option.rect).contains(event->pos()))
            tip = index.data(MainBoxResultModel::IndexStatusToolTipRole).toString();
        // The model gives an empty tip for a button or mark that is not shown, so hovering over
        // its vacant place, or over the text, takes down a tip that is still open.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), plainToolTip(tip), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace sarvinel
