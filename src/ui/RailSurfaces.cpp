/*
 * Paints the rounded surfaces, focus ring and one-line labels of the rail, and builds and clears
 * the widgets that carry them. A surface's style is first turned into a fill and a border colour,
 * and the shape is then drawn or copied from the pixmap cache. Surfaces look their colours up in
 * the palette when they paint, and labels measure and draw their text in the same one-line form.
 * All of it belongs on the GUI thread, as it uses widgets and pixmaps.
 */
#include "ui/RailSurfaces.h"

#include "ui/OneLineText.h"
#include "ui/RailPalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyleOptionViewItem>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sarvinel {

RailSurfaceColors railItemSurfaceColors(const QPalette &palette, const RailItemSurfaceStyle &style)
{
    // Selection wins over the rest of the style: the background opacity and the inactive border
    // have no say here.
    if (style.isSelected)
        return {RailPalette::selectionTint(palette), RailPalette::withOpacity(RailPalette::accent(palette), 0.88)};
    return {RailPalette::withOpacity(RailPalette::itemBackground(palette), style.backgroundOpacity),
        style.showsInactiveBorder ? RailPalette::border(palette) : QColor(Qt::transparent)};
}

namespace {

void drawRailSurface(QPainter &painter, const QRectF &bounds, const RailSurfaceColors &colors, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(bounds, radius, radius);
    // A border of alpha 0 means no border, which is how an unselected surface without one arrives
    // here.
    if (colors.border.alpha() > 0) {
        // Stroked inside the shape: inset by half the line width.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors.border, 1.0));
        const QRectF inset = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inset, radius - 0.5, radius - 0.5);
    }
    painter.restore();
}

} // namespace

void paintRailSurface(QPainter &painter, const QRectF &bounds, const RailSurfaceColors &colors, qreal radius)
{
    // Antialiased rounded edges cost the raster engine a span per edge pixel
    // (handed to its thread pool in batches) on every paint of every row; a
    // surface of a size and colours already drawn is copied instead. Only
    // whole-pixel placements are copied, so the copy is the same picture.
    const QSize size = bounds.size().toSize();
    // A width of 120.5, a scaled or rotated painter and an empty size are drawn directly: a fixed
    // picture would be blurred or shifted, and an empty pixmap cannot be painted on.
    const bool copyable = painter.transform().type() <= QTransform::TxTranslate && QSizeF(size) == bounds.size()
        && bounds.topLeft().toPoint() == bounds.topLeft() && !size.isEmpty() && painter.device();
    if (!copyable) {
        drawRailSurface(painter, bounds, colors, radius);
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Everything the picture depends on must be in the key, or a surface would show up with
    // another's look. The pixel ratio keeps screens of different density apart, and the colours go
    // in at 16 bits a channel. The position is left out, so equal rows share one picture.
    const QString key = QStringLiteral("sarvinel.railSurface:%1x%2@%3:%4:%5:%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(ratio)
                            .arg(quint64(colors.fill.rgba64()), 0, 16)
                            .arg(quint64(colors.border.rgba64()), 0, 16)
                            .arg(radius);
    QPixmap surface;
    // The cache drops pictures when it is full, so a miss can come at any time; the local pixmap
    // is drawn below whether or not the insert took.
    if (!QPixmapCache::find(key, &surface)) {
        surface = QPixmap(size * ratio);
        surface.setDevicePixelRatio(ratio);
        surface.fill(Qt::transparent);
        QPainter surfacePainter(&surface);
        drawRailSurface(surfacePainter, QRectF(QPointF(0, 0), bounds.size()), colors, radius);
        surfacePainter.end();
        QPixmapCache::insert(key, surface);
    }
    painter.drawPixmap(bounds.topLeft().toPoint(), surface);
}

void paintRailRowFocusRing(QPainter &painter, const QStyleOptionViewItem &option, const QRect &surface)
{
    // Focus alone is not enough: in a window that is not active the row gets no ring.
    if (!(option.state & QStyle::State_HasFocus) || !(option.state & QStyle::State_Active))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(RailPalette::withOpacity(RailPalette::accent(option.palette), 0.6), 1.5, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(surface).adjusted(2, 2, -2, -2), 5, 5);
    painter.restore();
}

QScrollArea *railScrollArea(QWidget *content, QWidget *parent, const QString &accessibleName)
{
    auto *area = new QScrollArea(parent);
    // It takes the keyboard to scroll; a tool reads it out by this name.
    area->setAccessibleName(accessibleName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    // After setWidget, which turns the filling on.
    content->setAutoFillBackground(false);
    return area;
}

void discardLater(QWidget *widget)
{
    // The widget leaves the screen at once but is deleted only when control is back in the event
    // loop, so that it can be discarded from within its own signal or event. It is hidden first
    // because a widget without a parent counts as a window.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void discardLayoutItems(QLayout *layout, int keep)
{
    // Items go from the front, so the last `keep` stay: with 5 items and `keep` 2, the first 3 are
    // removed. A negative `keep` would run past the empty layout.
    while (layout->count() > keep) {
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *widget = item->widget())
            discardLater(widget);
        delete item;
    }
}

RailItemSurface::RailItemSurface(const RailItemSurfaceStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    // setStyle reaches the margins through layout(), so the layout has to be there first.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    setStyle(style);
}

void RailItemSurface::setStyle(const RailItemSurfaceStyle &style)
{
    m_style = style;
    const int padding = qRound(style.padding);
    layout()->setContentsMargins(padding, padding, padding, padding);
    update();
}

void RailItemSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRailSurface(painter, QRectF(rect()), railItemSurfaceColors(palette(), m_style));
}

RailEmptySurface::RailEmptySurface(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
}

void RailEmptySurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintRailSurface(painter, QRectF(rect()), {RailPalette::emptyBackground(palette()), RailPalette::border(palette())});
}

RailTextLabel::RailTextLabel(const QString &text, const QFont &font, ColorRole color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(std::move(color))
{
    // Painting draws the characters as they are, so the label must measure them so too; by default
    // it would take a text with tags as rich text.
    setTextFormat(Qt::PlainText);
    setFont(font);
    setAccessibleName(text);
}

void RailTextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(textColor());
    const QRect area = contentsRect();
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
        elidedOneLine(fontMetrics(), text(), area.width()));
}

QSize RailTextLabel::sizeHint() const
{
    const QString line = oneLineText(text());
    if (line == text())
        return QLabel::sizeHint();
    // A label measures a line break as the start of a second line; the
    // line is measured as the label measures a text.
    return fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, line).size()
        .grownBy(contentsMargins());
}

QSize RailTextLabel::minimumSizeHint() const
{
    // Narrows down to an ellipsis instead of widening the rail.
    const int height = oneLineText(text()) == text() ? QLabel::minimumSizeHint().height() : sizeHint().height();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), height);
}

// The parent's font is asked, since this label does not exist yet when the base's arguments are
// made; without a parent the default font serves.
ContextSectionLabel::ContextSectionLabel(const QString &title, QWidget *parent)
    // QString::toUpper maps case without regard to the locale.
    : RailTextLabel(title.toUpper(), RailPalette::caption(parent ? parent->font() : QFont(), QFont::DemiBold),
          RailPalette::secondaryText, parent)
{
}

EmptyRelationText::EmptyRelationText(const QString &text, QWidget *parent)
    : RailTextLabel(text, RailPalette::caption(parent ? parent->font() : QFont()), RailPalette::secondaryText, parent)
{
    setContentsMargins(0, 5, 0, 5);
}

EmptyNeighborhoodSlot::EmptyNeighborhoodSlot(const QString &title, QWidget *parent)
    : RailEmptySurface(parent)
{
    m_label = new RailTextLabel(title, RailPalette::caption(font()), RailPalette::tertiaryText, this);
    layout()->addWidget(m_label);
}

QString EmptyNeighborhoodSlot::title() const
{
    return m_label->text();
}

ContextUnavailableRail::ContextUnavailableRail(const QString &title, const QString &systemImage,
    const QString &message, QWidget *parent)
    : ContentUnavailableView({systemImage, title, message, QString(), QString(), QString()}, {}, parent)
{
    // The rail's own background shows through.
    setAutoFillBackground(false);
}

QColor BranchMarker::color(const QPalette &palette) const
{
    const QList<QColor> colors = RailPalette::branchColors(palette);
    // The second remainder brings negative indexes into range too: with 5 colours, -1 gives -1 + 5
    // = 4, the last one, and 7 gives 2.
    return colors.at(((colorIndex % colors.size()) + colors.size()) % colors.size());
}

} // namespace sarvinel
