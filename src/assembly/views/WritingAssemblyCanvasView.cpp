#include "assembly/views/WritingAssemblyCanvasView.h"

#include "assembly/WritingAssemblyDropRules.h"
#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyCanvasToolbar.h"
#include "assembly/views/WritingAssemblyCanvasZoom.h"
#include "model/CardKinds.h"
#include "ui/Identifiers.h"
#include "ui/SeparatorLine.h"
#include "ui/ViewPalette.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sarvinel {

namespace {

QString firstBodyLine(const QString &body)
{
    for (const QString &line : body.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

// Under the grid: a light grey-blue in a light palette, the window colour
// darkened in a dark one.
QColor canvasBackground(const QPalette &palette)
{
    if (ViewPalette::isDark(palette))
        return palette.color(QPalette::Window).darker(125);
    return QColor::fromRgbF(0.925f, 0.932f, 0.942f);
}

} // namespace

WritingAssemblyCanvasContent::WritingAssemblyCanvasContent(WritingAssemblySession &session, QSizeF canvasSize,
                                                           WritingAssemblyDragCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_canvasSize(canvasSize)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("writingAssembly.canvas.content"));
    setAccessibleName(tr("Canvas"));
    updateSize();
}

double WritingAssemblyCanvasContent::zoom() const
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    return board ? board->zoomScale : 1.0;
}

void WritingAssemblyCanvasContent::updateSize()
{
    const double z = std::max(zoom(), 0.01);
    const QSize size(static_cast<int>(std::ceil(m_canvasSize.width() * z)),
                     static_cast<int>(std::ceil(m_canvasSize.height() * z)));
    if (size != this->size())
        setFixedSize(size);
    update();
}

void WritingAssemblyCanvasContent::setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    m_dragSession = drag;
    update();
}

void WritingAssemblyCanvasContent::setAttachPreviewTargetID(const std::optional<QString> &itemID)
{
    if (m_attachPreviewTargetID == itemID)
        return;
    m_attachPreviewTargetID = itemID;
    update();
}

QRectF WritingAssemblyCanvasContent::cardRect(const WritingAssemblyItem &item) const
{
    const double z = zoom();
    const QSizeF size = writingAssemblyCardSize * z;
    return QRectF(QPointF(z * item.position.x() - size.width() / 2, z * item.position.y() - size.height() / 2), size);
}

std::optional<QString> WritingAssemblyCanvasContent::itemAt(QPointF point) const
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    if (!board)
        return std::nullopt;
    // Later items are drawn over earlier ones.
    for (auto item = board->items.crbegin(); item != board->items.crend(); ++item) {
        if (cardRect(*item).contains(point))
            return item->id;
    }
    return std::nullopt;
}

void WritingAssemblyCanvasContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    painter.fillRect(rect(), canvasBackground(pal));
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    if (!board)
        return;

    QSet<QString> dragged;
    if (m_dragSession && m_dragSession->source.kind == WritingAssemblyWorkspaceDragSource::Kind::canvasItem) {
        dragged.insert(m_dragSession->source.key);
        for (const QString &id : board->descendantIDs(m_dragSession->source.key))
            dragged.insert(id);
    }

    // The lines from each parent's card to its children's.
    QHash<QString, const WritingAssemblyItem *> byID;
    for (const WritingAssemblyItem &item : board->items)
        byID.insert(item.id, &item);
    painter.setPen(QPen(ViewPalette::separator(pal), 1.2));
    for (const WritingAssemblyItem &item : board->items) {
        const WritingAssemblyItem *parent = item.parentItemID ? byID.value(*item.parentItemID) : nullptr;
        if (!parent || dragged.contains(item.id))
            continue;
        const QRectF from = cardRect(*parent);
        const QRectF to = cardRect(item);
        const double x = from.left() + std::min(24.0, from.width() / 4);
        painter.drawPolyline(QPolygonF{QPointF(x, from.bottom()), QPointF(x, to.center().y()),
                                       QPointF(to.left(), to.center().y())});
    }
    for (const WritingAssemblyItem &item : board->items)
        paintCard(painter, item, dragged.contains(item.id));
}

void WritingAssemblyCanvasContent::paintCard(QPainter &painter, const WritingAssemblyItem &item, bool isDragged)
{
    const QPalette &pal = palette();
    const double z = zoom();
    const QRectF rect = cardRect(item);
    painter.save();
    if (isDragged)
        painter.setOpacity(0.3);
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6 * z, 6 * z);
    painter.fillPath(shape, ViewPalette::controlBackground(pal));
    const bool isTarget = m_attachPreviewTargetID == item.id;
    const bool isSelected = m_selectedItemID == item.id;
    QColor border = ViewPalette::separator(pal);
    double borderWidth = 1;
    if (isTarget || isSelected) {
        border = pal.color(QPalette::Highlight);
        borderWidth = isTarget ? 2.5 : 1.5;
    }
    painter.setPen(QPen(border, borderWidth));
    painter.drawPath(shape);

    const std::optional<ZettelCard> card = cardForAssemblyReference(item.cardReference, m_session.vaultIndex());
    const QString title = card ? card->title : item.cardReference.titleSnapshot;
    const QString address = card ? card->zettelID : item.cardReference.zettelIDSnapshot;
    QString bodyLine;
    if (!card)
        bodyLine = tr("Missing source card");
    else
        bodyLine = firstBodyLine(card->body).isEmpty() ? tr("No body text") : firstBodyLine(card->body);

    QFont titleFont = ViewPalette::font(font(), ViewPalette::TextStyle::callout, QFont::DemiBold);
    titleFont.setPointSizeF(std::max(1.0, titleFont.pointSizeF() * z));
    QFont smallFont = ViewPalette::font(font(), ViewPalette::TextStyle::caption);
    smallFont.setPointSizeF(std::max(1.0, smallFont.pointSizeF() * z));
    const QRectF text = rect.adjusted(10 * z, 4 * z, -10 * z, -4 * z);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF smallMetrics(smallFont);

    painter.setFont(smallFont);
    painter.setPen(ViewPalette::secondaryText(pal));
    const double addressWidth = std::min(text.width() / 3, smallMetrics.horizontalAdvance(address) + 1);
    painter.drawText(QRectF(text.right() - addressWidth, text.top(), addressWidth, titleMetrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, smallMetrics.elidedText(address, Qt::ElideRight, addressWidth));
    painter.setFont(titleFont);
    painter.setPen(ViewPalette::primaryText(pal));
    const double titleWidth = text.width() - addressWidth - 6 * z;
    painter.drawText(QRectF(text.left(), text.top(), titleWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, titleWidth));
    painter.setFont(smallFont);
    painter.setPen(card ? ViewPalette::secondaryText(pal) : ViewPalette::orange(pal));
    painter.drawText(QRectF(text.left(), text.bottom() - smallMetrics.height(), text.width(), smallMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(bodyLine, Qt::ElideRight, text.width()));
    painter.restore();
}

void WritingAssemblyCanvasContent::mousePressEvent(QMouseEvent *event)
{
    m_pressedItemID = itemAt(event->position());
    if (m_selectedItemID != m_pressedItemID) {
        m_selectedItemID = m_pressedItemID;
        update();
    }
    if (!m_pressedItemID || !m_gesture.press(event))
        QWidget::mousePressEvent(event);
}

void WritingAssemblyCanvasContent::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedItemID
        || !m_gesture.move(event, WritingAssemblyWorkspaceDragSource::canvasItem(*m_pressedItemID), m_callbacks))
        QWidget::mouseMoveEvent(event);
}

void WritingAssemblyCanvasContent::mouseReleaseEvent(QMouseEvent *event)
{
    const bool taken = m_pressedItemID && m_gesture.release(event, m_callbacks);
    m_pressedItemID.reset();
    if (!taken)
        QWidget::mouseReleaseEvent(event);
}

void WritingAssemblyCanvasContent::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (const std::optional<QString> itemID = itemAt(event->position()))
        openSource(*itemID);
}

void WritingAssemblyCanvasContent::contextMenuEvent(QContextMenuEvent *event)
{
    const std::optional<QString> itemID = itemAt(event->pos());
    if (!itemID)
        return;
    m_selectedItemID = itemID;
    update();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("writingAssembly.canvas.cardMenu"));
    const QString id = *itemID;
    menu.addAction(tr("Open Source Card"), this, [this, id] { openSource(id); });
    menu.addAction(tr("Remove from Board"), this, [this, id] { removeItem(id); });
    menu.exec(event->globalPos());
}

void WritingAssemblyCanvasContent::openSource(const QString &itemID)
{
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    if (!board)
        return;
    for (const WritingAssemblyItem &item : board->items) {
        if (item.id == itemID) {
            m_session.requestOpenCard(item.cardReference.zettelIDSnapshot);
            return;
        }
    }
}

void WritingAssemblyCanvasContent::removeItem(const QString &itemID)
{
    if (m_selectedItemID == itemID)
        m_selectedItemID.reset();
    m_session.updateState([&](WritingAssemblyState &state) {
        if (const std::optional<qsizetype> index = state.activeBoardIndex())
            state.boards[*index].removeItem(itemID);
    });
    m_session.saveState();
}

WritingAssemblyCanvasView::WritingAssemblyCanvasView(WritingAssemblySession &session, QSizeF canvasSize,
                                                     WritingAssemblyWorkspaceFrameRegistry &registry,
                                                     WritingAssemblyDragCallbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_zoomInForce(WritingAssemblyCanvasZoom::zoomInForce(session.state()))
{
    setObjectName(QStringLiteral("writingAssembly.canvas"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new WritingAssemblyCanvasToolbar(session, [this] { return m_viewportSize; }, this);
    layout->addWidget(m_toolbar);
    layout->addWidget(new SeparatorLine(Qt::Horizontal, this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("writingAssembly.canvas.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content = new WritingAssemblyCanvasContent(session, canvasSize, std::move(callbacks));
    m_scroll->setWidget(m_content);
    layout->addWidget(m_scroll, 1);
    m_scroll->viewport()->installEventFilter(this);
    registry.report(WritingAssemblyWorkspaceMeasuredElement::canvasContent(), m_content);

    connect(&m_session, &WritingAssemblySession::stateChanged, this, &WritingAssemblyCanvasView::refresh);
    connect(&m_session, &WritingAssemblySession::vaultIndexChanged, this, &WritingAssemblyCanvasView::refresh);
    refresh();
}

void WritingAssemblyCanvasView::refresh()
{
    // Every change of the zoom in force is saved, whatever made it: the
    // slider, a button, a fit, or a switch to a board of another zoom.
    const double zoom = WritingAssemblyCanvasZoom::zoomInForce(m_session.state());
    if (zoom != m_zoomInForce) {
        m_zoomInForce = zoom;
        m_session.saveState();
    }
    m_content->updateSize();
}

bool WritingAssemblyCanvasView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_viewportSize = QSizeF(m_scroll->viewport()->size());
    return QWidget::eventFilter(watched, event);
}

} // namespace sarvinel
