/*
 * Shows the cards around a chosen anchor, with the placement chooser between them.
 * placementNeighborhoodContent reduces the neighbourhood to what is shown, and setInputs compares
 * that with the last content to decide whether the cards must be rebuilt. The cards live in two
 * slots, one above and one below the chooser; renderNeighborhood empties and refills the slots and
 * leaves the chooser alone. Each titled group of cards is made by section.
 */
#include "rail/PlacementNeighborhoodRail.h"

#include "rail/NeighborhoodMiniCard.h"
#include "ui/RailPalette.h"
#include "rail/RailControls.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"
#include "ui/ViewPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int sidePadding = 14;

// Keeps the order and cuts at relationLimit: eight cards give the first five, three give all
// three. The minimum is needed because QList::first must not be asked for more than the list
// holds.
QList<ZettelCard> firstCards(const QList<ZettelCard> &cards)
{
    return cards.first(std::min(cards.size(), PlacementNeighborhoodContent::relationLimit));
}

// Makes an empty container with its own column, so its contents can be replaced while its place in
// the outer layout stays.
QWidget *slotWidget(QWidget *parent, int spacing)
{
    auto *slot = new QWidget(parent);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return slot;
}

// A paragraph in the caption font and the secondary colour.
class CaptionParagraph final : public QLabel {
public:
    CaptionParagraph(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(RailPalette::caption(parent->font()));
        applyColors();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyColors();
    }

private:
    void applyColors()
    {
        // Only the colour of the text role: re-setting the palette does
        // not recurse.
        QPalette colors = palette();
        const QColor secondary = RailPalette::secondaryText(colors);
        // setPalette raises another PaletteChange, which leads back here. The second pass finds
        // the colour already in place and stops, as long as secondaryText gives the same colour
        // for the changed palette.
        if (colors.color(QPalette::WindowText) == secondary)
            return;
        colors.setColor(QPalette::WindowText, secondary);
        setPalette(colors);
    }
};

} // namespace

// Without an anchor the neighbourhood is ignored and everything is empty, so two such contents
// compare equal and setInputs does not rebuild between them.
PlacementNeighborhoodContent placementNeighborhoodContent(const std::optional<ZettelCard> &anchor,
    const CardNeighborhood &neighborhood)
{
    if (!anchor)
        return {};
    return {anchor, neighborhood.parent, firstCards(neighborhood.siblings), firstCards(neighborhood.directChildren),
        neighborhood.previousInBoxOrder, neighborhood.nextInBoxOrder};
}

PlacementNeighborhoodRail::PlacementNeighborhoodRail(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("placement.candidateNeighborhood"), tr("Candidate Neighborhood"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *heading = new QLabel(tr("Candidate Neighborhood"), this);
    heading->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    heading->setContentsMargins(sidePadding, sidePadding, sidePadding, 0);
    stack->addWidget(heading);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(sidePadding, 0, sidePadding, 16);
    column->setSpacing(14);
    m_above = slotWidget(content, 7);
    column->addWidget(m_above);
    m_chooser = new PlacementActionChooser(content);
    column->addWidget(m_chooser);
    m_below = slotWidget(content, 14);
    column->addWidget(m_below);
    // Takes up the spare height, so that a short neighbourhood stays at the top of the pane.
    column->addStretch(1);
    m_scroll = railScrollArea(content, this, tr("Anchor neighborhood"));
    stack->addWidget(m_scroll, 1);
}

void PlacementNeighborhoodRail::setInputs(const PlacementNeighborhoodContent &content,
    const PlacementActionChooserInputs &chooser)
{
    // m_content is empty until the first call, so that call always renders, even for a content
    // without an anchor. Later calls with an equal content keep the existing cards.
    if (content != m_content) {
        m_content = content;
        renderNeighborhood(content);
    }
    // Outside the comparison, because the chooser's inputs can change while the neighbourhood
    // stays the same.
    m_chooser->setInputs(chooser);
}

// Rebuilds both slots from nothing. Without an anchor the upper slot holds just the request to
// select one and the lower slot is hidden; otherwise the anchor goes above the chooser and its
// relations below.
void PlacementNeighborhoodRail::renderNeighborhood(const PlacementNeighborhoodContent &content)
{
    // The old cards go later: one of them may be under the pointer.
    discardLayoutItems(m_above->layout());
    discardLayoutItems(m_below->layout());
    m_below->setVisible(content.anchor.has_value());
    if (!content.anchor) {
        m_above->layout()->addWidget(new CaptionParagraph(
            tr("Select a candidate Main Box card to place under it or beside it. Use Root for a new numeric "
               "starting point."),
            m_above));
        return;
    }

    // The parent given here is provisional: section moves each card into itself.
    const auto miniCards = [](const QList<ZettelCard> &cards, QWidget *parent) {
        QList<QWidget *> widgets;
        for (const ZettelCard &card : cards)
            widgets.append(new NeighborhoodMiniCard(card, std::nullopt, false, parent));
        return widgets;
    };

    // No empty text is needed, since this section always holds the anchor.
    m_above->layout()->addWidget(section(tr("Anchor"),
        {new NeighborhoodMiniCard(*content.anchor, std::nullopt, true, m_above)}, QString(), m_above));

    QLayout *below = m_below->layout();
    below->addWidget(new RailSeparatorLine(m_below));
    QList<QWidget *> parentCards;
    if (content.parent)
        parentCards.append(new NeighborhoodMiniCard(*content.parent, std::nullopt, false, m_below));
    below->addWidget(section(tr("Parent"), parentCards, tr("No parent"), m_below));

    auto *sideBySide = new QWidget(m_below);
    auto *row = new QHBoxLayout(sideBySide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Equal stretch gives both columns the same share of the width, and the top alignment keeps
    // the shorter one level with the other's heading.
    row->addWidget(section(tr("Beside This"), miniCards(content.siblings, sideBySide), tr("No cards beside this"),
                       sideBySide),
        1, Qt::AlignTop);
    row->addWidget(section(tr("Under This"), miniCards(content.children, sideBySide), tr("No cards under this"),
                       sideBySide),
        1, Qt::AlignTop);
    below->addWidget(sideBySide);

    // At either end of the box order one neighbour is absent, so the captions tell which one is
    // shown.
    QList<QWidget *> neighbors;
    if (content.previousInBoxOrder)
        neighbors.append(new NeighborhoodMiniCard(*content.previousInBoxOrder, tr("Previous"), false, m_below));
    if (content.nextInBoxOrder)
        neighbors.append(new NeighborhoodMiniCard(*content.nextInBoxOrder, tr("Next"), false, m_below));
    below->addWidget(section(tr("Nearby in box order"), neighbors, tr("No neighbors"), m_below));
}

// Stacks a title and its cards; with no cards it shows emptyText, or the title alone when that is
// empty too. The identifier is built from the title as displayed, such as
// "placement.section.Anchor", so it changes with the title's wording.
QWidget *PlacementNeighborhoodRail::section(const QString &title, const QList<QWidget *> &cards,
    const QString &emptyText, QWidget *parent)
{
    auto *section = new QWidget(parent);
    setIdentifier(section, QStringLiteral("placement.section.") + title);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    column->addWidget(new ContextSectionLabel(title, section));
    for (QWidget *card : cards) {
        // As children of the section the cards are deleted together with it.
        card->setParent(section);
        column->addWidget(card);
    }
    if (cards.isEmpty() && !emptyText.isEmpty())
        column->addWidget(new EmptyRelationText(emptyText, section));
    return section;
}

} // namespace sarvinel
