/*
 * Builds the Nearby tab's widgets once, then fills them again for each snapshot. A render works
 * out the content first, then updates the parent section, the columns and the link counts from it.
 * The binding for the selected card is handed on to the columns and the parent card. A long list
 * of links out is counted in the background, and two members keep the result straight: one numbers
 * the renders, the other names the card whose count the badge shows.
 */
#include "rail/LocalNeighborhoodRail.h"

#include "ui/ContextMiniCard.h"
#include "rail/NearbyLinkCountSummary.h"
#include "rail/NeighborhoodColumn.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"
#include "platform/BackgroundWork.h" // no file work: the links out of a long card are counted off the main thread

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int stackSpacing = 14;
constexpr int columnSpacing = 12;
constexpr int margin = 12;
const auto vaultMapWindowIdentifier = QStringLiteral("vault-map");

} // namespace

LocalNeighborhoodRail::LocalNeighborhoodRail(Binding<std::optional<QString>> selectedCardID,
    Action<const QString &> openWindow, QWidget *parent)
    : QWidget(parent)
    , m_selectedCardID(std::move(selectedCardID))
    , m_openWindow(std::move(openWindow))
{
    setIdentifier(this, QStringLiteral("mainBox.localNeighborhood"), tr("Nearby"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *content = new QWidget;
    m_stack = new QVBoxLayout(content);
    m_stack->setContentsMargins(margin, margin, margin, margin);
    m_stack->setSpacing(stackSpacing);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(columnSpacing);
    m_beside = new NeighborhoodColumn(tr("Beside This"), m_selectedCardID, content);
    m_under = new NeighborhoodColumn(tr("Under This"), m_selectedCardID, content);
    m_deeper = new NeighborhoodColumn(tr("Deeper"), m_selectedCardID, content);
    // Equal stretch asks for equal shares of the width, and top alignment keeps a short column's
    // heading level with the others.
    for (NeighborhoodColumn *column : {m_beside, m_under, m_deeper})
        columns->addWidget(column, 1, Qt::AlignTop);
    m_stack->addLayout(columns);
    m_stack->addStretch(1);
    m_scroll = railScrollArea(content, this, tr("Nearby"));
    layout->addWidget(m_scroll, 1);

    m_summary = new NearbyLinkCountSummary([this] { showInVaultMap(VaultMapRequestedLinkOverlay::inbound); },
        [this] { showInVaultMap(VaultMapRequestedLinkOverlay::outbound); }, this);
    layout->addWidget(m_summary);
}

void LocalNeighborhoodRail::render(const LocalNeighborhoodSnapshot &snapshot)
{
    // Raised before the content changes, so that a count still under way for an earlier render no
    // longer matches and is dropped when it arrives.
    ++m_renders;
    m_content = localNeighborhoodContent(snapshot.selectedCard, snapshot.neighborhood, snapshot.index,
        OutgoingLinkCounting::shortListsOnly);
    m_selectedCardIDShown = snapshot.selectedCard ? std::optional<QString>(snapshot.selectedCard->id) : std::nullopt;

    // The parent's section is kept while there is a parent, like the
    // columns' cards: see ExpandableContextCardList.
    if (!m_content.parent && m_parentSection) {
        // The card is a child of the section and goes with it, so both pointers are cleared
        // together.
        discardLater(m_parentSection);
        m_parentSection = nullptr;
        m_parentCard = nullptr;
    }
    if (m_content.parent && m_parentSection) {
        m_parentCard->setCard(*m_content.parent, false, std::nullopt);
    } else if (m_content.parent) {
        m_parentSection = new QWidget(m_scroll->widget());
        auto *section = new QVBoxLayout(m_parentSection);
        section->setContentsMargins(0, 0, 0, 0);
        section->setSpacing(stackSpacing);
        section->addWidget(new ContextSectionLabel(tr("Parent"), m_parentSection));
        m_parentCard = new ContextMiniCard(*m_content.parent, false, std::nullopt, m_selectedCardID, m_parentSection);
        section->addWidget(m_parentCard);
        m_stack->insertWidget(0, m_parentSection);
    }

    m_beside->setCards({m_content.besideCards, m_selectedCardIDShown, {}});
    m_under->setCards({m_content.directChildren, std::nullopt, m_content.childBranchMarkers});
    m_deeper->setCards({m_content.deeperCards, std::nullopt, m_content.deeperBranchMarkers});
    // Either a count is at hand, or the card has changed and the old number must go. Say card A
    // shows 5000 links out and is edited: the new count is absent and the ids match, so only the
    // links in are updated and 5000 stays. Selecting B with 6000 links makes the ids differ, so
    // the badge is blanked and the stored id cleared until B's count arrives.
    if (m_content.outgoingLinkCount || m_outgoingCountCardID != m_selectedCardIDShown) {
        m_summary->setCounts(m_content.incomingLinkCount, m_content.outgoingLinkCount);
        m_outgoingCountCardID = m_content.outgoingLinkCount ? m_selectedCardIDShown : std::nullopt;
    } else {
        m_summary->incomingBadge()->setCount(m_content.incomingLinkCount);
    }
    // Without a card the content holds a count of 0, so an absent count means there is a card to
    // dereference.
    if (!m_content.outgoingLinkCount)
        countOutgoingLinksApart(*snapshot.selectedCard, snapshot.index);
}

void LocalNeighborhoodRail::countOutgoingLinksApart(const ZettelCard &card, const VaultIndex &index)
{
    // The number is copied here and compared with the member when the count returns; the result
    // and the fallback both go through this check.
    const quint64 render = m_renders;
    const auto show = [this, render](qsizetype count) {
        if (render != m_renders)
            return;
        m_content.outgoingLinkCount = count;
        m_summary->outgoingBadge()->setCount(count);
        m_outgoingCountCardID = m_selectedCardIDShown;
    };
    // Counting fails only when memory runs out; then it is tried here.
    runInBackground<qsizetype>( // no file work: a count over the index in hand
        this, [card, index] { return outgoingLinkCount(card, index); }, show,
        [show, card, index](const QString &) { show(outgoingLinkCount(card, index)); });
}

void LocalNeighborhoodRail::showInVaultMap(VaultMapRequestedLinkOverlay direction)
{
    if (!m_selectedCardIDShown)
        return;
    // The request goes out before the window opens, so a map that opens
    // now finds it waiting.
    VaultMapSession::shared().requestFocus(VaultMapDisplayNodeID::placed(*m_selectedCardIDShown), direction);
    m_openWindow(vaultMapWindowIdentifier);
}

} // namespace sarvinel
