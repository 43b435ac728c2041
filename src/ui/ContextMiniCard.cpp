/*
 * Paints a clickable card with an address line, a wrapped title and an optional branch marker, and
 * writes the card's id to the selection when clicked. Measuring and painting use the same fonts,
 * header height and line wrapping, so the height reported to the layout fits what is drawn.
 * Changing a font, a spacing or the wrapping therefore has to go through those shared helpers. New
 * content arrives through setCard, which asks for layout and repaint only when the look changes.
 */
#include "ui/ContextMiniCard.h"

#include "platform/TextTrimming.h"
#include "ui/RailPalette.h"
#include "ui/Identifiers.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace sarvinel {

namespace {
constexpr int headerSpacing = 4;
constexpr int dotSize = 6;
constexpr int dotSpacing = 6;
constexpr qreal barWidth = 3;
constexpr qreal barInset = 6;
} // namespace

// Lays out all lines but the last allowed one normally, then builds that last line from the
// remaining text so that it can be cut with an ellipsis. Returns fewer lines when the text is
// short.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0)
        return lines;
    // Every line end of a card file breaks the line, a CR LF pair once;
    // the layout breaks only at a line separator. A tab is laid out as the
    // blank a row draws it as: measured as a gap to the next tab stop, it
    // broke the line words too early.
    QString flat = text;
    // The pair is replaced first; otherwise CR and LF would each become a separator and leave an
    // empty line between them.
    flat.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    std::replace_if(flat.begin(), flat.end(), [](QChar c) { return isLineEnd(c.unicode()); }, QChar::LineSeparator);
    std::replace(flat.begin(), flat.end(), QChar(u'\t'), QChar(u' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A card narrower than its padding gives a zero or negative width, so the layout gets at
        // least 1.
        line.setLineWidth(qMax<qreal>(width, 1));
        // The last allowed line gets only a placeholder, and its start is remembered. With
        // maxLines 3 this happens once two lines are stored, with maxLines 1 at once.
        if (lines.size() == maxLines - 1) {
            lastStart = line.textStart();
            lines.append(QString());
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
        lastStart = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (lines.size() == maxLines) {
        // The last line takes the rest of its paragraph, cut to the width;
        // a paragraph left over below it is marked by "…" too.
        QString rest = flat.mid(lastStart);
        const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
        // With maxLines 2, "a", "b" and "c" on separate lines give "a" and "b…". If only blanks or
        // line ends follow "b", it stays plain "b".
        if (lineBreak >= 0 && !rest.mid(lineBreak).trimmed().isEmpty())
            rest = rest.left(lineBreak).trimmed() + QChar(0x2026);
        else
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.last() = QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width);
    }
    return lines;
}

ContextMiniCard::ContextMiniCard(const ZettelCard &card, bool isCurrent, std::optional<BranchMarker> branchMarker,
    Binding<std::optional<QString>> selectedCardID, QWidget *parent)
    : QAbstractButton(parent)
    , m_card(card)
    , m_isCurrent(isCurrent)
    , m_branchMarker(branchMarker)
    , m_selectedCardID(std::move(selectedCardID))
{
    // The address exactly as the card holds it, no character replaced.
    setIdentifier(this, QStringLiteral("mainBox.card.") + card.zettelID, card.zettelID + QStringLiteral(", ") + card.title);
    // The card can be reached with the Tab key, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and wrapped titles would not get
    // their height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The id is read at the moment of the click, so it is that of the card set last.
    connect(this, &QAbstractButton::clicked, this, [this] { m_selectedCardID.setValue(m_card.id); });
}

void ContextMiniCard::setCard(const ZettelCard &card, bool isCurrent, std::optional<BranchMarker> branchMarker)
{
    const bool sameText = card.zettelID == m_card.zettelID && card.title == m_card.title;
    const bool sameLook = sameText && isCurrent == m_isCurrent && branchMarker == m_branchMarker;
    // Stored even when nothing visible changed: the comparison leaves out the id, and a later
    // click must still select the new card.
    m_card = card;
    if (sameLook)
        return;
    m_isCurrent = isCurrent;
    m_branchMarker = branchMarker;
    if (!sameText)
        setIdentifier(this, QStringLiteral("mainBox.card.") + card.zettelID,
            card.zettelID + QStringLiteral(", ") + card.title);
    // The title's font and the marker's dot change the height too.
    updateGeometry();
    update();
}

QFont ContextMiniCard::addressFont() const
{
    return RailPalette::monospacedCaption(font(), QFont::DemiBold);
}

QFont ContextMiniCard::titleFont() const
{
    return RailPalette::caption(font(), m_isCurrent ? QFont::DemiBold : QFont::Normal);
}

int ContextMiniCard::headerHeight() const
{
    // The dot counts only when there is a marker; it matters when the address font is lower than 6
    // pixels.
    return qMax(QFontMetrics(addressFont()).height(), m_branchMarker ? dotSize : 0);
}

QStringList ContextMiniCard::titleLinesAt(int width) const
{
    return wrappedLines(m_card.title, titleFont(), width - 2 * padding, maxTitleLines);
}

QStringList ContextMiniCard::titleLines() const
{
    return titleLinesAt(width());
}

int ContextMiniCard::heightForWidth(int width) const
{
    const int lines = int(titleLinesAt(width).size());
    const int titleHeight = lines * QFontMetrics(titleFont()).lineSpacing();
    // The terms follow the painting order: padding, header, gap, title lines, padding. A card with
    // an empty title loses the gap as well, so it is just the header between its paddings.
    return 2 * padding + headerHeight() + (lines > 0 ? headerSpacing + titleHeight : 0);
}

QSize ContextMiniCard::sizeHint() const
{
    // A nominal width to have some height to offer; the real height follows from the width the
    // layout gives.
    const int width = 200;
    return QSize(width, heightForWidth(width));
}

QSize ContextMiniCard::minimumSizeHint() const
{
    // The first four characters of the address set the least width; longer addresses are elided
    // when painted.
    return QSize(2 * padding + QFontMetrics(addressFont()).horizontalAdvance(m_card.zettelID.left(4)),
        heightForWidth(200));
}

void ContextMiniCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    const QRectF bounds(rect());
    paintRailSurface(painter, bounds,
        railItemSurfaceColors(colors, {m_isCurrent, true, 1.0, qreal(padding)}));

    painter.setRenderHint(QPainter::Antialiasing);
    qreal x = padding;
    const qreal headerTop = padding;
    const int header = headerHeight();
    if (m_branchMarker) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(RailPalette::withOpacity(m_branchMarker->color(colors), 0.72));
        // The dot is centred in the header: with a header 14 high it starts (14 - 6) / 2 = 4 below
        // the top. The address then moves 6 + 6 = 12 to the right.
        painter.drawEllipse(QRectF(x, headerTop + (header - dotSize) / 2.0, dotSize, dotSize));
        x += dotSize + dotSpacing;
    }
    painter.setFont(addressFont());
    painter.setPen(m_isCurrent ? RailPalette::accentText(colors) : RailPalette::secondaryText(colors));
    // The width is reckoned from the shifted start, so with a marker the address is elided 12
    // pixels earlier and still ends at the right padding.
    const QRectF addressArea(x, headerTop, width() - padding - x, header);
    painter.drawText(addressArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetrics(addressFont()).elidedText(m_card.zettelID, Qt::ElideRight, int(addressArea.width())));

    painter.setFont(titleFont());
    painter.setPen(RailPalette::primaryText(colors));
    const QFontMetrics titleMetrics(titleFont());
    qreal y = headerTop + header + headerSpacing;
    for (const QString &line : titleLines()) {
        painter.drawText(QRectF(padding, y, width() - 2 * padding, titleMetrics.lineSpacing()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += titleMetrics.lineSpacing();
    }

    if (m_branchMarker) {
        // The title's pen is still set here and would outline the bar.
        painter.setPen(Qt::NoPen);
        painter.setBrush(RailPalette::withOpacity(m_branchMarker->color(colors), 0.45));
        // The bar runs along the left edge, 6 short of top and bottom; for a card lower than 12
        // its height is held at 0 instead of turning negative.
        painter.drawRoundedRect(QRectF(0, barInset, barWidth, qMax<qreal>(0, height() - 2 * barInset)), 2, 2);
    }
}

} // namespace sarvinel
