/*
 * Draws two kinds of button for a proposed address, and a preview of the proposal's relation and
 * summary. The buttons take an optional proposal through setProposal, which enables or disables
 * them, renews their texts and asks for layout and painting; size hints and paint code then read
 * that same stored proposal. A click runs the stored m_action: the compact button passes it the
 * proposal, the larger one calls it without arguments.
 */
#include "ui/MethodActionButtons.h"

#include "ui/OneLineText.h"
#include "ui/SymbolIcon.h"
#include "ui/ToneLabel.h"
#include "ui/ViewPalette.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace sarvinel {

namespace {

QColor faded(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

// Both buttons take their object name from here: "New Card" gives "method.new-card". Changing a
// title therefore changes the identifier it is found by.
QString methodActionIdentifier(const QString &title)
{
    QString slug = title.toLower();
    slug.replace(u' ', u'-');
    return QStringLiteral("method.") + slug;
}

// --- CompactMethodButton ----------------------------------------------------

namespace {
constexpr int compactHorizontalPadding = 4;
constexpr int compactVerticalPadding = 2;
constexpr int compactSpacing = 4;
} // namespace

CompactMethodButton::CompactMethodButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
{
    setObjectName(methodActionIdentifier(title));
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab but not focused by a click.
    setFocusPolicy(Qt::TabFocus);
    // FocusRingOverlay skips widgets with this property; paintEvent strokes the ring itself.
    setProperty("drawsOwnFocusRing", true);
    // Always as wide as its title and address: the row's title gives way.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The proposal is read at the time of the click, so the action gets the one set last.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_proposal && m_action)
            m_action(*m_proposal);
    });
    // Starts disabled, with the tool tip and accessible texts of a button without a proposal.
    setProposal(std::nullopt);
}

void CompactMethodButton::setProposal(const std::optional<MethodActionProposal> &proposal)
{
    m_proposal = proposal;
    setEnabled(proposal.has_value());
    setToolTip(proposal ? proposal->summary : m_title + tr(" is unavailable for this card."));
    setAccessibleName(m_title + u' ' + addressText());
    setProperty("accessibilityValue", addressText());
    // The address and both font weights depend on the proposal, so the size hint changes with it
    // and the layout has to ask again.
    updateGeometry();
    update();
}

QString CompactMethodButton::addressText() const
{
    return m_proposal ? m_proposal->proposedID : tr("None");
}

QFont CompactMethodButton::titleFont() const
{
    QFont result = font();
    result.setWeight(m_proposal ? QFont::Medium : QFont::Normal);
    return result;
}

QFont CompactMethodButton::addressFont() const
{
    return ViewPalette::monospacedFont(font(), ViewPalette::TextStyle::caption, m_proposal ? QFont::DemiBold : QFont::Normal);
}

// Measures with the fonts paintEvent draws with. A title 40 wide and an address 30 wide give 40 +
// 4 + 30 = 74, and 82 with the padding on both sides.
QSize CompactMethodButton::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics address(addressFont());
    const int width = title.horizontalAdvance(m_title) + compactSpacing + address.horizontalAdvance(addressText());
    const int height = std::max(title.height(), address.height());
    return QSize(width + 2 * compactHorizontalPadding, height + 2 * compactVerticalPadding);
}

QSize CompactMethodButton::minimumSizeHint() const
{
    return sizeHint();
}

QRect CompactMethodButton::contentRect() const
{
    return rect().adjusted(compactHorizontalPadding, compactVerticalPadding, -compactHorizontalPadding,
        -compactVerticalPadding);
}

// What the title and the gap leave of the content. At the hinted width of 82 the content is 74,
// and 74 - 40 - 4 = 30 is exactly the address's advance. In a narrower button this can fall below
// zero, so shownAddressText clamps it.
int CompactMethodButton::addressWidth() const
{
    return contentRect().width() - QFontMetrics(titleFont()).horizontalAdvance(m_title) - compactSpacing;
}

QString CompactMethodButton::shownAddressText() const
{
    const QFontMetrics metrics(addressFont());
    const QString address = addressText();
    const int available = std::max(addressWidth(), 0);
    // Measured as the size hint measures it: elidedText's own measure can
    // find a text too wide for exactly its advance.
    if (metrics.horizontalAdvance(address) <= available)
        return address;
    // The middle goes first: the root and the new last segment stay. At the
    // button's minimum width only the ellipsis is left.
    const QString elided = metrics.elidedText(address, Qt::ElideMiddle, available);
    // Covers an empty result from elidedText where the ellipsis's own advance still fits; with
    // less room than that, elidedText's result stands.
    const QString ellipsis(QChar(0x2026));
    return elided.isEmpty() && available >= metrics.horizontalAdvance(ellipsis) ? ellipsis : elided;
}

void CompactMethodButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    if (m_isHovering && m_proposal)
        fillRounded(painter, rect(), 4, faded(ViewPalette::secondaryText(colors), 0.1));

    const QRect content = contentRect();
    painter.setFont(titleFont());
    painter.setPen(m_proposal ? ViewPalette::primaryText(colors) : ViewPalette::secondaryText(colors));
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, m_title);

    painter.setFont(addressFont());
    painter.setPen(m_proposal ? ViewPalette::link(colors) : ViewPalette::secondaryText(colors));
    // The left edge moves in by the title's advance and the gap: with a content of 74 and an
    // address width of 30, by 44.
    painter.drawText(content.adjusted(content.width() - addressWidth(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
        shownAddressText());
    if (hasFocus()) {
        painter.setPen(QPen(ViewPalette::focusRing(colors), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Half of the 1.5 pen is 0.75, so the whole stroke stays inside the button.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

void CompactMethodButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_isHovering = true;
    update();
}

void CompactMethodButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovering = false;
    update();
}

// --- MethodActionButton -----------------------------------------------------

namespace {
constexpr int largeHorizontalPadding = 10;
constexpr int largeVerticalPadding = 7;
constexpr int largeSymbolWidth = 14;
constexpr int largeSpacing = 8;
constexpr int largeMinimumWidth = 118;
} // namespace

MethodActionButton::MethodActionButton(const QString &title, const QString &systemImage, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_systemImage(systemImage)
{
    setObjectName(methodActionIdentifier(title));
    setCursor(Qt::PointingHandCursor);
    // Sets no drawsOwnFocusRing, and paintEvent strokes no ring: the one around this button comes
    // from FocusRingOverlay.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    // Preferred lets a layout make the button narrower than its hint, and paintEvent then shortens
    // both lines; the height stays fixed.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setProposal(std::nullopt);
}

void MethodActionButton::setProposal(const std::optional<MethodActionProposal> &proposal)
{
    m_proposal = proposal;
    setEnabled(proposal.has_value());
    setToolTip(proposal ? proposal->summary : m_title + tr(" is available for valid placed cards."));
    setProperty("accessibilityValue", proposal ? proposal->proposedID : tr("Unavailable"));
    updateGeometry();
    update();
}

QFont MethodActionButton::addressFont() const
{
    return ViewPalette::monospacedFont(font(), ViewPalette::TextStyle::caption, m_proposal ? QFont::DemiBold : QFont::Normal);
}

// The lines stand one above the other, so the wider one counts. With 60 for the text, 14 + 8 + 60
// + 20 = 102 is raised to 118; with 90 it is 132. The 1 in the height is the gap between the
// lines, which paintEvent repeats.
QSize MethodActionButton::sizeHint() const
{
    const QFontMetrics title(font());
    const QFontMetrics address(addressFont());
    const QString addressText = m_proposal ? m_proposal->proposedID : tr("Unavailable");
    const int textWidth = std::max(title.horizontalAdvance(m_title), address.horizontalAdvance(addressText));
    const int width = largeSymbolWidth + largeSpacing + textWidth + 2 * largeHorizontalPadding;
    const int height = title.height() + 1 + address.height() + 2 * largeVerticalPadding;
    return QSize(std::max(width, largeMinimumWidth), height);
}

void MethodActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to all drawing that follows. Without a proposal the fill's alpha of 0.1 comes down
    // to 0.1 * 0.45 = 0.045, and symbol and texts fade along with it.
    painter.setOpacity(m_proposal ? 1.0 : 0.45);
    const QPalette &colors = palette();
    const qreal fill = m_proposal ? (m_isHovering ? 0.18 : 0.12) : 0.1;
    fillRounded(painter, rect(), 6, faded(ViewPalette::secondaryText(colors), fill));

    const QRect content = rect().adjusted(largeHorizontalPadding, largeVerticalPadding, -largeHorizontalPadding,
        -largeVerticalPadding);
    const QColor secondary = ViewPalette::secondaryText(colors);
    const QColor titleColor = m_proposal ? ViewPalette::primaryText(colors) : secondary;
    // Centred on the height of both lines together, not on the title.
    const QRect symbol(content.left(), content.center().y() - largeSymbolWidth / 2, largeSymbolWidth, largeSymbolWidth);
    // The pixmap is asked for at the screen's pixel ratio, so that it stays sharp when scaled.
    painter.drawPixmap(symbol, SymbolIcon::pixmap(m_systemImage, titleColor, largeSymbolWidth, devicePixelRatioF()));

    // Both lines start 14 + 8 = 22 to the right of the symbol's left edge.
    const QRect text = content.adjusted(largeSymbolWidth + largeSpacing, 0, 0, 0);
    const QFontMetrics titleMetrics(font());
    painter.setFont(font());
    painter.setPen(titleColor);
    // In a rail too narrow for them, title and address end in "…" instead
    // of being cut at the edge; the address loses its middle, so its root
    // and new last segment stay.
    painter.drawText(QRect(text.left(), text.top(), text.width(), titleMetrics.height()), Qt::AlignLeft,
        elidedOneLine(titleMetrics, m_title, text.width()));
    painter.setFont(addressFont());
    painter.setPen(m_proposal ? ViewPalette::link(colors) : secondary);
    const QFontMetrics addressMetrics(addressFont());
    const QString address = m_proposal ? m_proposal->proposedID : tr("Unavailable");
    // Starts one below the title's line, as sizeHint counts it. The plain advance is compared
    // first for the same reason as in shownAddressText: at the exact width elidedText could still
    // shorten the address.
    painter.drawText(QRect(text.left(), text.top() + titleMetrics.height() + 1, text.width(), addressMetrics.height()),
        Qt::AlignLeft,
        addressMetrics.horizontalAdvance(address) <= text.width()
            ? address
            : addressMetrics.elidedText(address, Qt::ElideMiddle, text.width()));
}

void MethodActionButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_isHovering = true;
    // The fill's strength depends on the hover state.
    update();
}

void MethodActionButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovering = false;
    update();
}

// --- MethodActionPreview ----------------------------------------------------

MethodActionPreview::MethodActionPreview(const MethodActionProposal &proposal, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(4);
    m_relation = new QLabel(this);
    // Shown as written, even where the text looks like markup.
    m_relation->setTextFormat(Qt::PlainText);
    // The addresses of an anchor deep in the box make a line wider than the
    // rail: it wraps at its blanks, each address whole, and a copied
    // selection is the relation as written.
    m_relation->setWordWrap(true);
    m_relation->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_relation->setFont(ViewPalette::monospacedFont(font(), ViewPalette::TextStyle::callout, QFont::Normal));
    m_summary = new ToneLabel(QString(), ViewPalette::secondaryText, this);
    m_summary->setWordWrap(true);
    m_summary->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::caption));
    column->addWidget(m_relation);
    column->addWidget(m_summary);
    // Comes last because it writes into both labels, which have to exist by then.
    setProposal(proposal);
}

// Renews the texts in the same labels, so a preview can be kept while its proposal changes.
void MethodActionPreview::setProposal(const MethodActionProposal &proposal)
{
    m_relation->setText(proposal.relation);
    m_summary->setText(proposal.summary);
}

} // namespace sarvinel
