#include "rail/NeighborhoodColumn.h"

#include "ui/ContextMiniCard.h"
#include "ui/RailPalette.h"
#include "ui/Identifiers.h"
#include "vault/CardOperationError.h"

#include <QPainter>
#include <QVBoxLayout>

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
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RailCapsuleButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * capsuleHorizontalMargin,
        metrics.height() + 2 * capsuleVerticalMargin);
}

void RailCapsuleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    paintRailSurface(painter, QRectF(rect()), {RailPalette::badgeBackground(colors), RailPalette::border(colors)},
        capsuleRadius);
    painter.setPen(RailPalette::link(colors));
    painter.drawText(rect().adjusted(capsuleHorizontalMargin, 0, -capsuleHorizontalMargin, 0),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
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
    discardLayoutItems(m_layout);
    m_toggle = nullptr;

    const qsizetype total = m_cards.cards.size();
    const qsizetype visible = m_isExpanded ? total : std::min<qsizetype>(total, m_limit);
    for (qsizetype position = 0; position < visible; ++position) {
        const ZettelCard &card = m_cards.cards[position];
        const bool isCurrent = m_cards.currentCardID && *m_cards.currentCardID == card.id;
        const auto marker = m_cards.branchMarkers.constFind(card.id);
        m_layout->addWidget(new ContextMiniCard(card, isCurrent,
            marker == m_cards.branchMarkers.cend() ? std::nullopt : std::optional<BranchMarker>(*marker),
            m_selectedCardID, this));
    }
    if (total > m_limit) {
        m_toggle = new RailCapsuleButton(this);
        m_toggle->setText(m_isExpanded ? tr("Show fewer") : tr("Show %1 more").arg(total - m_limit));
        setIdentifier(m_toggle, m_accessibilityID + QStringLiteral(".more"), m_toggle->text());
        connect(m_toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!m_isExpanded); });
        m_layout->addWidget(m_toggle, 0, Qt::AlignLeft);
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
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NeighborhoodColumn::setCards(const NeighborhoodCards &cards)
{
    if (cards.cards.isEmpty()) {
        if (m_list) {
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
