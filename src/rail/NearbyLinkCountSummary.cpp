/*
 * Draws the Nearby tab's footer and its two count buttons. A button keeps its number as the button
 * text, and both the size hints and the painting measure that text, so setCount is where a number
 * turns into what is shown and what is read out. Painting gives the count its full width first and
 * leaves the title the rest. The footer ties each button's click to the callback it was given and
 * passes new counts on to its badges.
 */
#include "rail/NearbyLinkCountSummary.h"

#include "ui/Identifiers.h"
#include "ui/OneLineText.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int badgeHorizontalMargin = 9;
constexpr int badgeVerticalMargin = 7;
constexpr int badgeSpacing = 6;
// Less than badgeSpacing: the preferred width asks for 6 between title and count, but a tight
// badge lets the title come within 4.
constexpr int minimumCountGap = 4;
// The title shrinks to this share of its size before it is cut.
constexpr qreal minimumTitleScale = 0.85;

} // namespace

NearbyLinkCountBadge::NearbyLinkCountBadge(const QString &title, qsizetype count, const QString &accessibilityID,
    QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
{
    setIdentifier(this, accessibilityID);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCount(count);
}

void NearbyLinkCountBadge::setCount(std::optional<qsizetype> count)
{
    m_count = count;
    // An absent count gives empty text, which takes no width when painted. With 3 the accessible
    // name reads "Links In 3. Show in Vault Map."; with none the number is left out.
    setText(count ? QString::number(*count) : QString());
    setAccessibleName((count ? m_title + QLatin1Char(' ') + text() : m_title) + tr(". Show in Vault Map."));
    update();
}

QFont NearbyLinkCountBadge::titleFont() const
{
    return RailPalette::caption(font(), QFont::Medium);
}

QFont NearbyLinkCountBadge::countFont() const
{
    return RailPalette::caption(font(), QFont::DemiBold);
}

QSize NearbyLinkCountBadge::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics count(countFont());
    return QSize(title.horizontalAdvance(m_title) + badgeSpacing + count.horizontalAdvance(text())
            + 2 * badgeHorizontalMargin,
        std::max(title.height(), count.height()) + 2 * badgeVerticalMargin);
}

QSize NearbyLinkCountBadge::minimumSizeHint() const
{
    // The title is left out: it can shrink and be cut when painted, while the count has to fit
    // whole.
    const QFontMetrics count(countFont());
    return QSize(count.horizontalAdvance(text()) + minimumCountGap + 2 * badgeHorizontalMargin, sizeHint().height());
}

void NearbyLinkCountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    paintRailSurface(painter, QRectF(rect()), {RailPalette::badgeBackground(colors), RailPalette::border(colors)});
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring is 2 wide and centred on its path, so an inset of 1 keeps it inside the widget.
        painter.setPen(QPen(RailPalette::accent(colors), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }

    const QRect content = rect().adjusted(badgeHorizontalMargin, badgeVerticalMargin, -badgeHorizontalMargin,
        -badgeVerticalMargin);
    // The usual text fonts already give digits one width.
    const QFont count = countFont();
    const QFontMetrics countMetrics(count);
    const int countWidth = countMetrics.horizontalAdvance(text());
    painter.setFont(count);
    painter.setPen(RailPalette::accentText(colors));
    // QRect::right() is left + width - 1, hence the + 1: with content from 9 to 108 and a count 20
    // wide, drawing starts at 89 and ends on 108.
    painter.drawText(QRect(content.right() - countWidth + 1, content.top(), countWidth, content.height()),
        Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text());

    const int titleRoom = std::max(0, content.width() - countWidth - minimumCountGap);
    QFont title = titleFont();
    const int fullWidth = QFontMetrics(title).horizontalAdvance(oneLineText(m_title));
    // A title 80 wide in a room of 72 is scaled by 0.9 to fit; in a room of 40 the scale stops at
    // 0.85, about 68 wide, and the rest is cut below.
    if (fullWidth > titleRoom && fullWidth > 0)
        title.setPointSizeF(title.pointSizeF() * std::max(minimumTitleScale, qreal(titleRoom) / fullWidth));
    painter.setFont(title);
    painter.setPen(RailPalette::secondaryText(colors));
    painter.drawText(QRect(content.left(), content.top(), titleRoom, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        elidedOneLine(QFontMetrics(title), m_title, titleRoom));
}

NearbyLinkCountSummary::NearbyLinkCountSummary(std::function<void()> showIncoming,
    std::function<void()> showOutgoing, QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.neighborhood.links"));
    auto *stack = new QVBoxLayout(this);
    // One more point at the top for the divider drawn there.
    stack->setContentsMargins(12, 11, 12, 12);
    stack->setSpacing(8);
    stack->addWidget(new ContextSectionLabel(tr("Links"), this));
    auto *badges = new QHBoxLayout;
    badges->setSpacing(8);
    m_incoming = new NearbyLinkCountBadge(tr("Links In"), 0, QStringLiteral("mainBox.neighborhood.links.in"), this);
    m_outgoing = new NearbyLinkCountBadge(tr("Links Out"), 0, QStringLiteral("mainBox.neighborhood.links.out"), this);
    connect(m_incoming, &QAbstractButton::clicked, this, std::move(showIncoming));
    connect(m_outgoing, &QAbstractButton::clicked, this, std::move(showOutgoing));
    badges->addWidget(m_incoming, 1);
    badges->addWidget(m_outgoing, 1);
    stack->addLayout(badges);
}

void NearbyLinkCountSummary::setCounts(qsizetype incomingCount, std::optional<qsizetype> outgoingCount)
{
    m_incoming->setCount(incomingCount);
    m_outgoing->setCount(outgoingCount);
}

void NearbyLinkCountSummary::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Filled first, since the divider is painted over its top row.
    painter.fillRect(rect(), RailPalette::railBackground(palette()));
    // The divider above the footer.
    painter.fillRect(QRect(0, 0, width(), 1), RailPalette::separator(palette()));
}

} // namespace sarvinel
