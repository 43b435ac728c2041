#include "assembly/views/WritingAssemblyDragAvatarView.h"

#include "assembly/WritingAssemblyDropRules.h"
#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyWorkspaceDrag.h"
#include "ui/ViewPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace sarvinel {

WritingAssemblyDragAvatarView::WritingAssemblyDragAvatarView(WritingAssemblySession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("writingAssembly.dragAvatar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void WritingAssemblyDragAvatarView::setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    m_drag = drag;
    if (!drag) {
        hide();
        return;
    }
    const QPointF center = dragAvatarCenter(*drag);
    const QSizeF size = drag->avatarFrame.size();
    setGeometry(QRectF(center - QPointF(size.width() / 2, size.height() / 2), size).toAlignedRect());
    show();
    raise();
    update();
}

void WritingAssemblyDragAvatarView::paintPlate(QPainter &painter, const QRectF &rect, const QString &title,
                                               const QString &address, double scale)
{
    const QPalette &pal = palette();
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6 * scale, 6 * scale);
    painter.fillPath(shape, ViewPalette::controlBackground(pal));
    painter.setPen(QPen(pal.color(QPalette::Highlight), 1.5));
    painter.drawPath(shape);
    QFont titleFont = ViewPalette::font(font(), ViewPalette::TextStyle::callout, QFont::DemiBold);
    titleFont.setPointSizeF(std::max(1.0, titleFont.pointSizeF() * scale));
    QFont smallFont = ViewPalette::font(font(), ViewPalette::TextStyle::caption);
    smallFont.setPointSizeF(std::max(1.0, smallFont.pointSizeF() * scale));
    const QRectF text = rect.adjusted(10 * scale, 4 * scale, -10 * scale, -4 * scale);
    painter.setFont(smallFont);
    painter.setPen(ViewPalette::secondaryText(pal));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                     QFontMetricsF(smallFont).elidedText(address, Qt::ElideRight, text.width()));
    painter.setFont(titleFont);
    painter.setPen(ViewPalette::primaryText(pal));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                     QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, text.width()));
}

void WritingAssemblyDragAvatarView::paintEvent(QPaintEvent *)
{
    if (!m_drag)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.92);
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    if (m_drag->source.kind == WritingAssemblyWorkspaceDragSource::Kind::poolReference) {
        if (!board)
            return;
        for (const WritingAssemblyCardReference &reference : board->pool) {
            if (reference.id() == m_drag->source.key) {
                paintPlate(painter, QRectF(rect()), reference.titleSnapshot, reference.zettelIDSnapshot, 1.0);
                return;
            }
        }
        return;
    }
    if (!board)
        return;
    const double zoom = board->zoomScale;
    QSet<QString> subtree{m_drag->source.key};
    for (const QString &id : board->descendantIDs(m_drag->source.key))
        subtree.insert(id);
    QList<WritingAssemblyItem> dragged;
    for (const WritingAssemblyItem &item : board->items) {
        if (subtree.contains(item.id))
            dragged.append(item);
    }
    // The cards keep their places relative to the subtree's top-left corner.
    const std::optional<QRectF> bounds =
        itemsFrameInWorkspace(dragged, QRectF(), zoom, writingAssemblyCardSize);
    if (!bounds)
        return;
    for (const WritingAssemblyItem &item : dragged) {
        const QRectF card = writingAssemblyCardRect(item, writingAssemblyCardSize);
        const QRectF scaled(card.x() * zoom - bounds->x(), card.y() * zoom - bounds->y(), card.width() * zoom,
                            card.height() * zoom);
        paintPlate(painter, scaled, item.cardReference.titleSnapshot, item.cardReference.zettelIDSnapshot, zoom);
    }
}

} // namespace sarvinel
