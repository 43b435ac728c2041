#pragma once

#include "bibliography/BibTeXEntry.h"
#include "index/CardNeighborhood.h"
#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "model/MethodActionProposal.h"
#include "workbench/ContextRailTab.h"
#include "rail/PinnedItemRow.h"
#include "search/CardFieldItem.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sarvinel {

// What the workbench hands the context rail on every render: values copied
// out of its state, bindings to the state it owns, and one action per thing
// the user can do. The rail passes each tab exactly what that tab uses.
struct VaultInspectorSnapshot {
    // The Main Box selection, and the same as a card of each kind the rail
    // cares about (none when it is of another kind or does not resolve).
    std::optional<CardFieldItem::ID> selectedItemID;
    std::optional<ZettelCard> selectedCard;
    std::optional<UnplacedCard> selectedUnplacedCard;
    std::optional<PendingLiteratureNote> selectedPendingLiteratureNote;
    // The selected placed card's neighbourhood; empty without one.
    CardNeighborhood neighborhood;
    // The open vault's index (the empty one without a vault). The tabs read
    // its placed cards in box order, literature notes, cards by id and by
    // lower-cased address (the first in box order keeps a repeated one),
    // occupied addresses, projections, diagnostics and bibliography.
    VaultIndex index;
    // The pinned placed cards, then the pinned literature notes, each only
    // while it resolves in the index.
    QList<CardFieldItem> pinnedItems;
    // The card of the placement anchor, when it resolves.
    std::optional<ZettelCard> selectedAnchor;
    int indexTermFocusRequest = 0;
};

struct VaultInspectorBindings {
    Binding<ContextRailTab> selectedTab;
    // The placed-card selection: writing an id selects that card (and moves
    // the rail from the Vault tab to Nearby), writing none clears it.
    Binding<std::optional<QString>> selectedCardID;
    Binding<std::optional<QString>> selectedAnchorID;
    Binding<std::optional<MethodActionKind>> selectedPlacementAction;
    Binding<AnchorFinderMode> anchorFinderMode;
    Binding<QString> anchorFilterText;
    // Carried for the workbench; no tab reads it.
    Binding<bool> isContextVisible;
    Binding<QString> bibQuery;
    Binding<QString> indexQuery;
    Binding<QString> indexTermDraft;
    Binding<QString> mainBoxQuery;
};

struct VaultInspectorActions {
    // The neighbourhood of any placed card in the current index (the empty
    // one for none).
    std::function<CardNeighborhood(const std::optional<ZettelCard> &)> anchorNeighborhood;
    Action<const UnplacedCard &, const ZettelCard &, MethodActionKind> placeUnplacedCard;
    Action<const UnplacedCard &, const QString &> placeUnplacedRootCard;
    // Opens one of the application's single windows by its identifier
    // ("vault-map"), bringing an open one to the front.
    Action<const QString &> openWindow;
    Action<const CardFieldItem &> openPinnedItem;
    Action<const CardFieldItem &> unpinItem;
    Action<const ZettelCard &> insertPinnedCardReference;
    Action<const ZettelCard &> insertPinnedCardLink;
    // Not an action: the view the Pin tab previews a body with.
    PinnedBodyViewFactory makePinnedBodyView;
    // The entry and whether the citation gets an empty page locator.
    Action<const BibTeXEntry &, bool> insertBibTeXCitation;
    Action<const BibTeXEntry &> openOrCreateLiteratureNote;
    Action<const BibTeXEntry &> bindInboxToLiteratureNote;
    Action<const BibTeXEntry &> reconcilePendingLiteratureNote;
    Action<const BibTeXEntry &> openBibTeXURL;
    Action<const BibTeXEntry &> openBibTeXDOI;
    Action<const BibTeXEntry &, const BibTeXAttachment &> openBibTeXAttachment;
    Action<const BibTeXEntry &, const BibTeXAttachment &> revealBibTeXAttachment;
    Action<const QString &> addSelectedCardToIndex;
    Action<const ZettelCard &, const IndexEntry &> removeCardFromIndex;
    // Shows an Index term's file in the file manager.
    Action<const IndexEntry &> revealIndexCard;
};

struct VaultInspectorInputs {
    VaultInspectorSnapshot snapshot;
    VaultInspectorBindings bindings;
    VaultInspectorActions actions;
};

} // namespace sarvinel
