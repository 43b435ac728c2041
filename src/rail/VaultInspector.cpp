/*
 * Shows one context rail below a tab strip and swaps it when the tab or the selection calls for
 * another kind. On each setInputs, contextRailKind turns the tab and snapshot into a kind,
 * makeRail builds a new widget if the kind differs from the last one, and updateRail hands the
 * current widget its data. m_kind and m_rail belong together: updateRail casts the widget by the
 * kind alone. A new kind therefore needs a case in all three functions.
 */
#include "rail/VaultInspector.h"

#include "rail/BibContextRail.h"
#include "rail/ContextRailTabStrip.h"
#include "rail/GlobalVaultContextRail.h"
#include "rail/IndexContextRail.h"
#include "rail/LocalNeighborhoodRail.h"
#include "rail/PinContextRail.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "rail/UnplacedCardPlacementRail.h"
#include "ui/Identifiers.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

// The placement rail's part of the inspector's inputs, while an inbox card
// is selected.
UnplacedCardPlacementInputs placementInputs(const VaultInspectorInputs &inputs)
{
    // Needs a selected inbox card, since the optional is dereferenced unchecked. That holds for
    // the placement kind, which contextRailKind returns only when the same snapshot has one.
    const VaultInspectorSnapshot &snapshot = inputs.snapshot;
    // The values go by position and must follow the field order of UnplacedCardPlacementInputs.
    return {snapshot.index, *snapshot.selectedUnplacedCard, snapshot.selectedAnchor,
        inputs.bindings.selectedAnchorID, inputs.bindings.selectedPlacementAction, inputs.bindings.anchorFinderMode,
        inputs.bindings.anchorFilterText, inputs.actions.anchorNeighborhood, inputs.actions.placeUnplacedCard,
        inputs.actions.placeUnplacedRootCard};
}

} // namespace

ContextRailKind contextRailKind(ContextRailTab tab, const VaultInspectorSnapshot &snapshot)
{
    switch (tab) {
    case ContextRailTab::vault:
        return ContextRailKind::vault;
    case ContextRailTab::index:
        return ContextRailKind::index;
    case ContextRailTab::nearby:
        // A literature note or pending note is neither kind: unavailable.
        if (snapshot.selectedUnplacedCard)
            return ContextRailKind::placement;
        if (snapshot.selectedCard)
            return ContextRailKind::neighborhood;
        return ContextRailKind::nearbyUnavailable;
    case ContextRailTab::pin:
        return ContextRailKind::pin;
    case ContextRailTab::bib:
        return ContextRailKind::bib;
    }
    // Reached only by a tab value outside the enumerators; the Vault rail stands in.
    return ContextRailKind::vault;
}

VaultInspector::VaultInspector(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.contextRail"), tr("Context rail"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // No rail is built here; until the first setInputs only the strip is in the layout.
    m_strip = new ContextRailTabStrip(this);
    m_layout->addWidget(m_strip);
}

void VaultInspector::setInputs(const VaultInspectorInputs &inputs)
{
    const ContextRailTab tab = inputs.bindings.selectedTab.value();
    m_strip->setSelectedTab(inputs.bindings.selectedTab);
    setProperty("accessibilityValue", rawValue(tab));

    const ContextRailKind kind = contextRailKind(tab, inputs.snapshot);
    // An empty m_kind equals no kind, so the first call always builds a rail. With the kind
    // unchanged the widget stays and keeps its own state, such as a half-typed Root number.
    if (kind != m_kind) {
        if (m_rail) {
            // Deleted later: the old rail may be the one whose click is
            // being handled.
            m_layout->removeWidget(m_rail);
            // A widget without a parent is a window of its own, so it is hidden before it is
            // detached. From then on the inspector no longer owns it, and deleteLater frees it
            // once control is back in the event loop.
            m_rail->hide();
            m_rail->setParent(nullptr);
            m_rail->deleteLater();
        }
        m_kind = kind;
        m_rail = makeRail(kind, inputs);
        // The stretch of 1 gives the rail the height that the strip leaves over.
        m_layout->addWidget(m_rail, 1);
    }
    // This comes last because the placement rail may write workbench state while taking its
    // inputs, which can render again and even replace m_rail. Nothing after this call relies on
    // the rail.
    updateRail(inputs);
}

// Bindings and actions passed to a constructor here are not passed again by updateRail, so they
// have to keep working for as long as the rail exists. The placement rail takes only a parent
// because it gets its bindings and actions anew with every setInputs.
QWidget *VaultInspector::makeRail(ContextRailKind kind, const VaultInspectorInputs &inputs)
{
    switch (kind) {
    case ContextRailKind::vault:
        return new GlobalVaultContextRail(inputs.bindings.selectedCardID, this);
    case ContextRailKind::index:
        return new IndexContextRail(
            {inputs.bindings.indexQuery, inputs.bindings.mainBoxQuery, inputs.bindings.indexTermDraft},
            {inputs.actions.addSelectedCardToIndex, inputs.actions.removeCardFromIndex, inputs.actions.revealIndexCard},
            this);
    case ContextRailKind::placement:
        return new UnplacedCardPlacementRail(this);
    case ContextRailKind::neighborhood:
        return new LocalNeighborhoodRail(inputs.bindings.selectedCardID, inputs.actions.openWindow, this);
    case ContextRailKind::nearbyUnavailable: {
        auto *rail = new ContextUnavailableRail(tr("Nearby"), QStringLiteral("point.3.connected.trianglepath.dotted"),
            tr("Select a card to inspect its local neighborhood."), this);
        setIdentifier(rail, QStringLiteral("mainBox.nearbyUnavailable"));
        return rail;
    }
    case ContextRailKind::pin:
        return new PinContextRail({inputs.actions.openPinnedItem, inputs.actions.unpinItem,
                                      inputs.actions.insertPinnedCardReference, inputs.actions.insertPinnedCardLink,
                                      inputs.actions.makePinnedBodyView},
            this);
    case ContextRailKind::bib: {
        const VaultInspectorActions &actions = inputs.actions;
        // Order matters in this list: the literature note, URL and DOI actions share one type, and
        // so do the two attachment actions, so swapped entries would still compile and run the
        // wrong command.
        return new BibContextRail(inputs.bindings.bibQuery,
            {actions.insertBibTeXCitation, actions.openOrCreateLiteratureNote, actions.bindInboxToLiteratureNote,
                actions.reconcilePendingLiteratureNote, actions.openBibTeXURL, actions.openBibTeXDOI,
                actions.openBibTeXAttachment, actions.revealBibTeXAttachment, actions.makePinnedBodyView},
            this);
    }
    }
    // A kind outside the enumerators still yields a widget, so the caller can add the result to
    // the layout without a null check.
    return new QWidget(this);
}

void VaultInspector::updateRail(const VaultInspectorInputs &inputs)
{
    const VaultIndex &index = inputs.snapshot.index;
    // Call this only once m_kind is set and m_rail was made for that kind; the static casts check
    // nothing at run time.
    switch (*m_kind) {
    case ContextRailKind::vault:
        static_cast<GlobalVaultContextRail *>(m_rail)->setInputs(index.cardsByID(), index.contextProjection());
        break;
    case ContextRailKind::placement:
        static_cast<UnplacedCardPlacementRail *>(m_rail)->setInputs(placementInputs(inputs));
        break;
    case ContextRailKind::neighborhood:
        static_cast<LocalNeighborhoodRail *>(m_rail)->setInputs(inputs.snapshot.selectedCard,
            inputs.snapshot.neighborhood, index);
        break;
    case ContextRailKind::pin:
        static_cast<PinContextRail *>(m_rail)->setInputs(inputs.snapshot.pinnedItems, index.occupiedZettelIDs());
        break;
    case ContextRailKind::bib: {
        const VaultInspectorSnapshot &snapshot = inputs.snapshot;
        // The query goes in as its present text, next to the binding the rail received when it was
        // built.
        static_cast<BibContextRail *>(m_rail)->setSnapshot({snapshot.selectedItemID, snapshot.selectedCard,
            snapshot.selectedUnplacedCard, snapshot.selectedPendingLiteratureNote, index.bibliography(),
            index.literatureNotes(), index.occupiedZettelIDs(), index.diagnostics(),
            inputs.bindings.bibQuery.value()});
        break;
    }
    case ContextRailKind::index:
        static_cast<IndexContextRail *>(m_rail)->setSnapshot(
            {inputs.snapshot.selectedCard, index, inputs.snapshot.indexTermFocusRequest});
        break;
    // Its title and message are fixed when it is built, so there is nothing to refresh.
    case ContextRailKind::nearbyUnavailable:
        break;
    }
}

void VaultInspector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), RailPalette::railBackground(palette()));
}

} // namespace sarvinel
