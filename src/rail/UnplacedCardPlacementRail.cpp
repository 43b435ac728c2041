/*
 * Lets the user place an inbox card at an anchor or under a typed root number. Each setInputs
 * first runs handleEvents, which compares the card and anchor ids with those of the previous call
 * and may write the anchor or the action back to the workbench, and then render, which hands both
 * panes their data. Those writes can call setInputs again from inside, so a generation counter
 * lets the outer, older call drop out. The confirm methods run later, as callbacks of the chooser,
 * on the inputs last stored.
 */
#include "rail/UnplacedCardPlacementRail.h"

#include "rail/PlacementNeighborhoodRail.h"
#include "ui/Identifiers.h"
#include "ui/SeparatorSplitter.h"

#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int finderPadding = 12;

std::optional<MethodActionProposal> proposalFor(const MethodActionProposals &proposals,
    const std::optional<MethodActionKind> &action)
{
    if (!action)
        return std::nullopt;
    // Every kind other than continueThought gets the branch proposal, so a further kind would need
    // its own case here.
    return *action == MethodActionKind::continueThought ? proposals.continueThought : proposals.branchThought;
}

} // namespace

// The text is not trimmed here: " 1a" does not match a card at "1a".
bool isRootIDAvailable(const VaultIndex &index, const QString &text)
{
    // The lower-cased table answers most texts at once; the scan catches
    // the few characters whose lower case and case folding differ.
    if (index.cardsByZettelID().contains(text.toLower()))
        return false;
    return std::none_of(index.cards().begin(), index.cards().end(), [&](const ZettelCard &card) {
        return QString::compare(card.zettelID, text, Qt::CaseInsensitive) == 0;
    });
}

UnplacedCardPlacementRail::UnplacedCardPlacementRail(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.placementContextRail"), tr("Placement"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new SeparatorSplitter(Qt::Vertical, this);
    // Dragging the divider stops at the minimum heights set below instead of hiding a pane.
    m_split->setChildrenCollapsible(false);

    auto *finderPane = new QWidget(m_split);
    auto *finderLayout = new QVBoxLayout(finderPane);
    finderLayout->setContentsMargins(finderPadding, finderPadding, finderPadding, finderPadding);
    m_finder = new AnchorFinderPanel(finderPane);
    finderLayout->addWidget(m_finder);
    finderPane->setMinimumHeight(finderMinimumHeight);
    m_split->addWidget(finderPane);

    m_neighborhood = new PlacementNeighborhoodRail(m_split);
    m_neighborhood->setMinimumHeight(neighborhoodMinimumHeight);
    m_split->addWidget(m_neighborhood);
    // Extra height goes to the neighbourhood, the pane at index 1. From the starting sizes 330 and
    // 240 the finder can give up 110 before it reaches its minimum of 220; the neighbourhood
    // starts at its minimum.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({finderIdealHeight, neighborhoodMinimumHeight});
    layout->addWidget(m_split);
}

void UnplacedCardPlacementRail::setInputs(const UnplacedCardPlacementInputs &inputs)
{
    // On false a nested call has already stored and rendered newer inputs; going on would put the
    // older ones back.
    if (!handleEvents(inputs))
        return;
    m_inputs = inputs;
    render();
}

bool UnplacedCardPlacementRail::handleEvents(const UnplacedCardPlacementInputs &inputs)
{
    const int generation = ++m_renderGeneration;
    const std::optional<QString> anchorID = inputs.selectedAnchorID.value();
    // A new rail remembers no card, so its first call counts as no change and leaves an action
    // that is already chosen alone.
    const bool isFirstShow = !m_unplacedCardID.has_value();
    const bool inboxCardChanged = !isFirstShow && *m_unplacedCardID != inputs.unplacedCard.id;
    const bool anchorChanged = !isFirstShow && m_lastAnchorID != anchorID;
    // Taken before any write: a write may render the rail again at once.
    m_unplacedCardID = inputs.unplacedCard.id;
    m_lastAnchorID = anchorID;

    if (inboxCardChanged)
        m_rootID.clear();
    // Writing only while an action is set ends the recursion: a render caused by this write finds
    // it cleared.
    if ((inboxCardChanged || anchorChanged) && inputs.selectedPlacementAction.value())
        inputs.selectedPlacementAction.setValue(std::nullopt);
    const PlacedCardList &cards = inputs.index.cards();
    if ((isFirstShow || inboxCardChanged) && !anchorID && !cards.isEmpty())
        inputs.selectedAnchorID.setValue(cards.at(0).id);
    // If this call took number 5 and a write rendered the rail again, the counter now stands at 6
    // and this call gives up.
    return generation == m_renderGeneration;
}

void UnplacedCardPlacementRail::render()
{
    m_finder->setInputs(m_inputs.index, m_inputs.unplacedCard,
        {m_inputs.selectedAnchorID, m_inputs.anchorFinderMode, m_inputs.anchorFilterText});

    const std::optional<ZettelCard> anchor = resolvedAnchor();
    const MethodActionProposals proposals = methodActionProposals(anchor, m_inputs.index.occupiedZettelIDs());

    PlacementActionChooserInputs chooser;
    chooser.proposals = proposals;
    chooser.selectedAction = m_inputs.selectedPlacementAction;
    chooser.rootID = {[this] { return m_rootID; }, [this](const QString &text) { m_rootID = text; }};
    chooser.selectedProposal = proposalFor(proposals, m_inputs.selectedPlacementAction.value());
    // The check keeps its own copy of the index, so it answers for the index of this render until
    // the next one replaces it.
    chooser.isRootIDAvailable = [index = m_inputs.index](const QString &text) { return isRootIDAvailable(index, text); };
    chooser.confirmPlacement = [this] { confirmPlacement(); };
    chooser.confirmRootPlacement = [this] { confirmRootPlacement(); };
    m_neighborhood->setInputs(placementNeighborhoodContent(anchor, anchorNeighborhood(anchor)), chooser);
}

std::optional<ZettelCard> UnplacedCardPlacementRail::resolvedAnchor() const
{
    // The id is read through the binding at the moment of the call, so it can be newer than the
    // stored inputs. The card handed over with them serves when there is no id or the index does
    // not hold it.
    if (const std::optional<QString> id = m_inputs.selectedAnchorID.value()) {
        if (const ZettelCard *card = m_inputs.index.cardsByID().pointer(*id))
            return *card;
    }
    return m_inputs.selectedAnchor;
}

const CardNeighborhood &UnplacedCardPlacementRail::anchorNeighborhood(const std::optional<ZettelCard> &anchor)
{
    // Worked out again only for another anchor or another index, not on
    // every keystroke in the finder.
    const std::optional<QString> anchorID = anchor ? std::optional(anchor->id) : std::nullopt;
    if (anchorID != m_neighborhoodAnchorID || !isSameIndex(m_inputs.index, m_neighborhoodIndex)) {
        // Calling an empty std::function throws, so without one the neighbourhood is empty. The id
        // and index stored next are the key to this value and must change together with it.
        m_neighborhoodValue = m_inputs.anchorNeighborhood ? m_inputs.anchorNeighborhood(anchor) : CardNeighborhood();
        m_neighborhoodAnchorID = anchorID;
        m_neighborhoodIndex = m_inputs.index;
    }
    return m_neighborhoodValue;
}

void UnplacedCardPlacementRail::confirmPlacement()
{
    // Anchor and action are resolved again on confirming, not taken from the last render; if
    // either is absent, nothing is placed.
    const std::optional<ZettelCard> anchor = resolvedAnchor();
    const std::optional<MethodActionKind> action = m_inputs.selectedPlacementAction.value();
    if (anchor && action)
        m_inputs.placeUnplacedCard(m_inputs.unplacedCard, *anchor, *action);
}

void UnplacedCardPlacementRail::confirmRootPlacement()
{
    // As typed: the workbench trims and checks it again.
    m_inputs.placeUnplacedRootCard(m_inputs.unplacedCard, m_rootID);
}

} // namespace sarvinel
