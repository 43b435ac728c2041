/*
 * Shows the vault's recent, root and hub cards as three sections of clickable rows.
 * globalVaultContextLists turns the projection's card ids into row contents, render builds the
 * sections from them, and a click writes the card's id into the binding shared by the rows. Rows
 * are fixed once made: a change of lists replaces them all, and render carries the keyboard focus
 * over by section and object name. Each row computes its height and its painting from the same
 * fonts, padding and body line, so the two have to change together.
 */
#include "rail/GlobalVaultContextRail.h"

#include "platform/TextTrimming.h"
#include "ui/OneLineText.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace sarvinel {

namespace {

constexpr int firstLineSpacing = 8;
constexpr int recentLineSpacing = 3;
constexpr double rowBackgroundOpacity = 0.92;

// Looks up ids in their given order. Ids without a placed card are skipped and use up no place, so
// the limit counts finished rows: a missing first card lets one more from further down in.
QList<GlobalVaultRowContent> resolvedRows(const PlacedCardLookup &cardsByID, const QList<QString> &ids,
    GlobalVaultRowStyle style)
{
    QList<GlobalVaultRowContent> rows;
    for (const QString &id : ids) {
        if (rows.size() == GlobalVaultContextLists::rowLimit)
            break;
        const ZettelCard *card = cardsByID.find(id);
        if (!card)
            continue;
        // Counted for hubs alone; the other styles carry zero, which they never show.
        const qsizetype links = style == GlobalVaultRowStyle::hub ? card->references.cardLinks.size() : 0;
        rows.append({*card, style, links});
    }
    return rows;
}

} // namespace

GlobalVaultContextLists globalVaultContextLists(const PlacedCardLookup &cardsByID,
    const VaultContextProjection &projection)
{
    // The order here must follow the members of GlobalVaultContextLists, since all three have the
    // same type and a swap would still compile.
    return {resolvedRows(cardsByID, projection.recentCardIDs, GlobalVaultRowStyle::recent),
        resolvedRows(cardsByID, projection.rootCardIDs, GlobalVaultRowStyle::root),
        resolvedRows(cardsByID, projection.hubCardIDs, GlobalVaultRowStyle::hub)};
}

QString hubLinkCountText(qsizetype count)
{
    return (count == 1 ? QCoreApplication::translate("GlobalVaultContextRail", "%1 link")
                       : QCoreApplication::translate("GlobalVaultContextRail", "%1 links"))
        .arg(QString::number(count));
}

QString globalVaultRowAccessibilityLabel(const GlobalVaultRowContent &row)
{
    // The hub's count is part of the spoken label because it is drawn, not a child widget: "12a,
    // Methods, 3 links".
    QString label = row.card.zettelID + QStringLiteral(", ") + row.card.title;
    if (row.style == GlobalVaultRowStyle::hub)
        label += QStringLiteral(", ") + hubLinkCountText(row.linkCount);
    return label;
}

GlobalVaultRow::GlobalVaultRow(const GlobalVaultRowContent &content, Binding<std::optional<QString>> selectedCardID,
    QWidget *parent)
    : QAbstractButton(parent)
    , m_content(content)
    , m_selectedCardID(std::move(selectedCardID))
{
    // The address exactly as stored, not the card id.
    setIdentifier(this, QStringLiteral("mainBox.vault.") + content.card.zettelID,
        globalVaultRowAccessibilityLabel(content));
    // Tab reaches the row, while a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The id is read from the row's own content, so the click does not depend on the lists that
    // made the row.
    connect(this, &QAbstractButton::clicked, this, [this] { m_selectedCardID.setValue(m_content.card.id); });
}

QString GlobalVaultRow::bodyLine() const
{
    if (m_content.style != GlobalVaultRowStyle::recent)
        return QString();
    // Every line end of a card file ends the line, not the line feed alone.
    const QString &body = m_content.card.body;
    const auto lineEnd = std::find_if(body.cbegin(), body.cend(), [](QChar c) { return isLineEnd(c.unicode()); });
    // A body without a line end is taken whole. One that starts with a line end leaves an empty
    // piece; the text further down is not searched for a fuller line.
    return oneLineText(body.first(lineEnd - body.cbegin()));
}

QString GlobalVaultRow::linkCountText() const
{
    // An empty text tells paintEvent to reserve no room for a count.
    return m_content.style == GlobalVaultRowStyle::hub ? hubLinkCountText(m_content.linkCount) : QString();
}

int GlobalVaultRow::padding() const
{
    switch (m_content.style) {
    case GlobalVaultRowStyle::recent:
        return 8;
    case GlobalVaultRowStyle::root:
        return 6;
    case GlobalVaultRowStyle::hub:
        return 7;
    }
    return 6;
}

QFont GlobalVaultRow::addressFont() const
{
    return RailPalette::monospacedCaption(font(), QFont::DemiBold);
}

QFont GlobalVaultRow::titleFont() const
{
    return RailPalette::caption(font(), QFont::Medium);
}

QFont GlobalVaultRow::smallFont() const
{
    // One small font serves two uses: the hub's link count, in the heavier weight, and the recent
    // row's body line.
    return RailPalette::caption2(font(), m_content.style == GlobalVaultRowStyle::hub ? QFont::DemiBold : QFont::Normal);
}

int GlobalVaultRow::firstLineHeight() const
{
    // The texts of the first line share one baseline.
    const QFontMetrics address(addressFont());
    const QFontMetrics title(titleFont());
    const QFontMetrics small(smallFont());
    // The highest ascent and the deepest descent may come from different fonts. Ascents 10, 12, 9
    // with descents 3, 2, 2 give 15, more than any one of the fonts needs.
    return std::max({address.ascent(), title.ascent(), small.ascent()})
        + std::max({address.descent(), title.descent(), small.descent()});
}

QSize GlobalVaultRow::sizeHint() const
{
    // The vertical policy is fixed, so this is the row's real height. The second line adds its gap
    // only when there is text for it, under the same test as in paintEvent.
    int height = 2 * padding() + firstLineHeight();
    if (!bodyLine().isEmpty())
        height += recentLineSpacing + QFontMetrics(smallFont()).height();
    return QSize(240, height);
}

QSize GlobalVaultRow::minimumSizeHint() const
{
    // Wide enough for the whole address between the paddings; title and count do not hold the row
    // open.
    return QSize(2 * padding() + QFontMetrics(addressFont()).horizontalAdvance(m_content.card.zettelID),
        sizeHint().height());
}

void GlobalVaultRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    const int pad = padding();
    // The padding goes into the surface style too, so changing it for a row style alters more than
    // the text's place.
    paintRailSurface(painter, QRectF(rect()),
        railItemSurfaceColors(colors, {false, true, rowBackgroundOpacity, qreal(pad)}));

    const QFontMetrics addressMetrics(addressFont());
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics smallMetrics(smallFont());
    // The small font counts here only for hubs, whose link count stands on this line; a recent row
    // uses it on the line below.
    const int baseline = pad
        + std::max({addressMetrics.ascent(), titleMetrics.ascent(),
            m_content.style == GlobalVaultRowStyle::hub ? smallMetrics.ascent() : 0});
    const int right = width() - pad;
    int x = pad;

    // The link count is never compressed; the title gives way first.
    int countLeft = right;
    const QString count = linkCountText();
    if (!count.isEmpty()) {
        // Placed from the right edge inward. In a hub row 240 wide, right is 233; a count 40 wide
        // starts at 193, and the gap leaves 185 as the limit for address and title.
        countLeft = right - smallMetrics.horizontalAdvance(count);
        painter.setFont(smallFont());
        painter.setPen(RailPalette::link(colors));
        painter.drawText(countLeft, baseline, count);
        countLeft -= firstLineSpacing;
    }

    painter.setFont(addressFont());
    painter.setPen(RailPalette::secondaryText(colors));
    // The address gets the room before the title does and is cut only when it alone reaches the
    // count. The clamp keeps the width from going negative in a very narrow row.
    const QString address
        = addressMetrics.elidedText(m_content.card.zettelID, Qt::ElideRight, std::max(0, countLeft - x));
    painter.drawText(x, baseline, address);
    // Measured on the text as drawn, so a shortened address does not push the title further than
    // it must.
    x += addressMetrics.horizontalAdvance(address) + firstLineSpacing;

    painter.setFont(titleFont());
    painter.setPen(RailPalette::primaryText(colors));
    painter.drawText(x, baseline, elidedOneLine(titleMetrics, m_content.card.title, countLeft - x));

    if (!bodyLine().isEmpty()) {
        // The same sum as in sizeHint without the lower padding; if they differ, the body line is
        // clipped or leaves a gap.
        const int bodyTop = pad + firstLineHeight() + recentLineSpacing;
        painter.setFont(smallFont());
        painter.setPen(RailPalette::secondaryText(colors));
        painter.drawText(QRect(pad, bodyTop, right - pad, smallMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            smallMetrics.elidedText(bodyLine(), Qt::ElideRight, right - pad));
    }
}

GlobalVaultContextRail::GlobalVaultContextRail(Binding<std::optional<QString>> selectedCardID, QWidget *parent)
    : QScrollArea(parent)
    , m_selectedCardID(std::move(selectedCardID))
{
    setFrameShape(QFrame::NoFrame);
    // The stack follows the viewport's width, so rows elide their texts instead of scrolling
    // sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It takes the keyboard to scroll, and is read out by the tab's name.
    setAccessibleName(tr("Vault"));
    // The rail's background shows through.
    viewport()->setAutoFillBackground(false);

    m_stack = new QWidget;
    setIdentifier(m_stack, QStringLiteral("mainBox.globalContextRail"), tr("Vault"));
    m_sections = new QVBoxLayout(m_stack);
    m_sections->setContentsMargins(12, 12, 12, 12);
    m_sections->setSpacing(18);
    // Takes up the spare height, keeping the sections at the top. It has to remain the last item,
    // as render spares one item at the end.
    m_sections->addStretch(1);
    setWidget(m_stack);
    // After setWidget, which turns the filling on.
    m_stack->setAutoFillBackground(false);
    // Comes last because drawing needs m_sections and its stretch in place.
    setSnapshot({});
}

void GlobalVaultContextRail::render(const GlobalVaultContextLists &lists)
{
    // Every row is made anew, and a row with the keyboard would send it on
    // to another control as it goes. The tab holds it meanwhile, and the
    // same card's row in the same section takes it back.
    QWidget *focused = QApplication::focusWidget();
    // Section position and object name together: a card can stand in several sections, where its
    // rows have the same name.
    std::optional<std::pair<int, QString>> keyboardRow;
    for (int position = 0; focused && position < m_sections->count(); ++position) {
        QWidget *shown = m_sections->itemAt(position)->widget();
        // The stretch has no widget and is passed over. A focused widget without a name is not
        // remembered, since it could not be found again.
        if (shown && shown->isAncestorOf(focused) && !focused->objectName().isEmpty())
            keyboardRow = {position, focused->objectName()};
    }
    if (keyboardRow)
        setFocus(Qt::OtherFocusReason);
    // Later: a row's click may be what brought the new lists. The stretch
    // at the end stays.
    discardLayoutItems(m_sections, 1);
    int position = 0;
    // An empty text instead of a message: without recent cards this section shows just its label.
    m_sections->insertWidget(position++, section(tr("Recent"), lists.recent, QString()));
    m_sections->insertWidget(position++, section(tr("Main Branches"), lists.roots, tr("None")));
    m_sections->insertWidget(position++, section(tr("Hubs"), lists.hubs, tr("No hub cards yet")));
    if (!keyboardRow)
        return;
    // The position now leads to the new section. If the card is no longer listed there, nothing is
    // found and the focus stays on the scroll area.
    if (QWidget *row = m_sections->itemAt(keyboardRow->first)->widget()->findChild<QWidget *>(keyboardRow->second))
        row->setFocus(Qt::OtherFocusReason);
}

QWidget *GlobalVaultContextRail::section(const QString &title, const QList<GlobalVaultRowContent> &rows,
    const QString &emptyTitle)
{
    auto *section = new QWidget(m_stack);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new ContextSectionLabel(title, section));
    // Each row gets its own copy of the content and the binding, so the lists need not outlive
    // this call.
    for (const GlobalVaultRowContent &row : rows)
        column->addWidget(new GlobalVaultRow(row, m_selectedCardID, section));
    if (rows.isEmpty() && !emptyTitle.isEmpty())
        column->addWidget(new EmptyNeighborhoodSlot(emptyTitle, section));
    return section;
}

} // namespace sarvinel
