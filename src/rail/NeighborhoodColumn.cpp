/*
 * Shows a titled column of cards as either a list or a placeholder for none, with a button that
 * unfolds a long list. The column passes its cards to the list, which rebuilds itself when they
 * differ. A rebuild matches the existing widgets to cards by id, creates those lacking, drops the
 * leftovers and then puts the layout in order. The toggle button runs the same rebuild after
 * flipping the expanded state, and its label can wrap in a narrow column.
 */
#include "rail/NeighborhoodColumn.h"

#include "ui/ContextMiniCard.h"
#include "ui/RailPalette.h"
#include "ui/Identifiers.h"
#include "vault/CardOperationError.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace sarvinel {

namespace {

constexpr int capsuleHorizontalMargin = 8;
constexpr int capsuleVerticalMargin = 5;
constexpr qreal capsuleRadius = 6.0;

} // namespace

RailCapsuleButton::RailCapsuleButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(RailPalette::caption(font(), QFont::Medium));
    // Not fixed in height: a fixed height is that of one line.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Makes the layout ask heightForWidth, so that a label wrapped in a narrow column gets room
    // for its further lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize RailCapsuleButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * capsuleHorizontalMargin,
        metrics.height() + 2 * capsuleVerticalMargin);
}

QSize RailCapsuleButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // The button may narrow to its widest word plus 16 for the margins; the height of the lines
    // this adds comes from heightForWidth, not from this hint.
    int widestWord = 0;
    for (const QString &word : text().split(u' ', Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    return QSize(widestWord + 2 * capsuleHorizontalMargin, sizeHint().height());
}

int RailCapsuleButton::heightForWidth(int width) const
{
    // Uses the flags and side margins of the painting, so that the lines measured are the lines
    // drawn. The width is kept at 1 or more for a button narrower than its margins.
    const QRect lines = QFontMetrics(font()).boundingRect(
        QRect(0, 0, std::max(1, width - 2 * capsuleHorizontalMargin), QWIDGETSIZE_MAX), textFlags, text());
    return lines.height() + 2 * capsuleVerticalMargin;
}

void RailCapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    paintRailSurface(painter, QRectF(rect()), {RailPalette::badgeBackground(colors), RailPalette::border(colors)},
        capsuleRadius);
    painter.setPen(RailPalette::link(colors));
    painter.drawText(rect().adjusted(capsuleHorizontalMargin, 0, -capsuleHorizontalMargin, 0), textFlags, text());
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(RailPalette::accent(colors), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), capsuleRadius, capsuleRadius);
    }
}

ExpandableContextCardList::ExpandableContextCardList(int limit, const QString &accessibilityID,
    Binding<std::optional<QString>> selectedCardID, QWidget *parent)
    : QWidget(parent)
    , m_limit(limit)
    , m_accessibilityID(accessibilityID)
    , m_selectedCardID(std::move(selectedCardID))
{
    setIdentifier(this, accessibilityID);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void ExpandableContextCardList::setCards(const NeighborhoodCards &cards)
{
    // Equal cards need no work once there are widgets; with an empty layout the list is built
    // regardless.
    if (m_layout->count() > 0 && cards == m_cards)
        return;
    m_cards = cards;
    rebuild();
}

void ExpandableContextCardList::setExpanded(bool expanded)
{
    if (expanded == m_isExpanded)
        return;
    m_isExpanded = expanded;
    rebuild();
}

QList<ContextMiniCard *> ExpandableContextCardList::miniCards() const
{
    return layoutWidgets<ContextMiniCard>(m_layout);
}

void ExpandableContextCardList::rebuild()
{
    // The widgets are kept by card id across renders: a new snapshot of the
    // same cards only changes them in place. Every widget taken out of the
    // window walks the window's focus chain, which is long while a big
    // card is open, and a kept widget keeps the keyboard focus it has.
    QHash<QString, QList<ContextMiniCard *>> shownByID;
    // Each id has a list, so cards that share an id each get a widget of their own.
    for (ContextMiniCard *miniCard : miniCards())
        shownByID[miniCard->card().id].append(miniCard);

    QList<QWidget *> order;
    const qsizetype total = m_cards.cards.size();
    const qsizetype visible = m_isExpanded ? total : std::min<qsizetype>(total, m_limit);
    for (qsizetype position = 0; position < visible; ++position) {
        const ZettelCard &card = m_cards.cards[position];
        const bool isCurrent = m_cards.currentCardID && *m_cards.currentCardID == card.id;
        const auto found = m_cards.branchMarkers.constFind(card.id);
        const std::optional<BranchMarker> marker =
            found == m_cards.branchMarkers.cend() ? std::nullopt : std::optional<BranchMarker>(*found);
        auto shown = shownByID.find(card.id);
        if (shown != shownByID.end() && !shown->isEmpty()) {
            // Taken out of the map, so that what remains there after the loop is what no visible
            // card needs.
            ContextMiniCard *miniCard = shown->takeFirst();
            miniCard->setCard(card, isCurrent, marker);
            order.append(miniCard);
        } else {
            order.append(new ContextMiniCard(card, isCurrent, marker, m_selectedCardID, this));
        }
    }
    // These go before the ordering below, which places widgets by index and would otherwise leave
    // the unused ones at the end of the layout.
    for (const QList<ContextMiniCard *> &unused : std::as_const(shownByID)) {
        for (ContextMiniCard *miniCard : unused) {
            m_layout->removeWidget(miniCard);
            discardLater(miniCard);
        }
    }

    // Tested against the total, not the visible count, so the toggle stays as "Show fewer" while
    // the list is unfolded. With a limit of 5 and 8 cards, the folded list offers 3 more. The
    // expanded state outlives the toggle: a list that shrinks to the limit and grows again is
    // still unfolded.
    if (total > m_limit) {
        if (!m_toggle) {
            m_toggle = new RailCapsuleButton(this);
            connect(m_toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!m_isExpanded); });
        }
        const QString text = m_isExpanded ? tr("Show fewer") : tr("Show %1 more").arg(total - m_limit);
        if (m_toggle->text() != text) {
            m_toggle->setText(text);
            setIdentifier(m_toggle, m_accessibilityID + QStringLiteral(".more"), text);
            m_toggle->updateGeometry();
        }
        order.append(m_toggle);
    } else if (m_toggle) {
        m_layout->removeWidget(m_toggle);
        discardLater(m_toggle);
        m_toggle = nullptr;
    }

    // Only the widgets out of place are moved within the layout.
    for (int position = 0; position < order.size(); ++position) {
        // Positions before this one are settled, so the widget sits further on or is new, and
        // taking it out shifts none of them. From A, B, C to B, C, A: B moves to 0, giving B, A,
        // C; C moves to 1, giving B, C, A; A is then in place.
        QWidget *widget = order[position];
        const QLayoutItem *item = m_layout->itemAt(position);
        if (item && item->widget() == widget)
            continue;
        m_layout->removeWidget(widget);
        m_layout->insertWidget(position, widget, 0, widget == m_toggle ? Qt::AlignLeft : Qt::Alignment());
    }
}

NeighborhoodColumn::NeighborhoodColumn(const QString &title, Binding<std::optional<QString>> selectedCardID,
    QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_selectedCardID(std::move(selectedCardID))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(ExpandableContextCardList::spacing);
    m_layout->addWidget(new ContextSectionLabel(title, this));
    // The label stays at 0 and the stretch last, so inserting at 1 puts the list or the
    // placeholder between them.
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NeighborhoodColumn::setCards(const NeighborhoodCards &cards)
{
    if (cards.cards.isEmpty()) {
        if (m_list) {
            // The list's expanded state goes with it, so cards that come back later start in a new
            // list.
            discardLater(m_list);
            m_list = nullptr;
        }
        if (!m_empty) {
            m_empty = new EmptyNeighborhoodSlot(tr("None"), this);
            m_layout->insertWidget(1, m_empty);
        }
        return;
    }
    if (m_empty) {
        discardLater(m_empty);
        m_empty = nullptr;
    }
    if (!m_list) {
        m_list = new ExpandableContextCardList(cardLimit,
            QStringLiteral("mainBox.neighborhood.") + accessibilityIdentifierComponent(m_title, QStringLiteral("section")),
            m_selectedCardID, this);
        m_layout->insertWidget(1, m_list);
    }
    m_list->setCards(cards);
}

} // namespace sarvinel
