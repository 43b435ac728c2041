/*
 * Gathers what the context rail shows and can do into one struct per call: a snapshot of values,
 * bindings and actions. The neighbourhood and the anchor card are looked up in the snapshot's own
 * index, so they agree with the index the rail is given. Bindings write straight to the state
 * through getter and setter pairs, and the snapshot reflects such a write only after the next
 * call. Workbench actions pass to its command objects, which are fetched anew on each run.
 */
#include "app/ContextRailWiring.h"

#include "app/WindowRegistry.h"
#include "card/ZettelMarkdownPreviewTextView.h"
#include "workbench/SystemOpener.h"
#include "workbench/IndexCommands.h"
#include "workbench/LiteratureNoteCommands.h"
#include "workbench/PinCommands.h"
#include "workbench/PlacementCommands.h"
#include "workbench/Workbench.h"

#include <QPointer>

namespace sarvinel {

namespace {

// A binding to one field of the workbench's state through its getter and
// setter.
template <typename T, typename Get, typename Set>
Binding<T> stateBinding(Workbench &workbench, Get get, Set set)
{
    // T appears in no parameter, so the caller names it, while Get and Set are deduced.
    QPointer<Workbench> guarded(&workbench);
    // Converting to T returns a value of its own, not a reference into the state. Without a
    // workbench T() stands in: false for a bool, an empty QString, no value for an optional.
    return {[guarded, get]() -> T { return guarded ? T(get(guarded->state())) : T(); },
        [guarded, set](const T &value) {
            if (guarded)
                set(guarded->state(), value);
        }};
}

// An action that runs one of the literature-note commands while the
// workbench lives.
template <typename... Arguments>
Action<const Arguments &...> literatureNoteAction(Workbench &workbench,
    void (LiteratureNoteCommands::*command)(const Arguments &...))
{
    // The argument types are deduced from the command's own signature, so only commands whose
    // parameters are all const references fit; one that takes a bool by value would not match.
    QPointer<Workbench> guarded(&workbench);
    return [guarded, command](const Arguments &...arguments) {
        if (guarded)
            (guarded->literatureNoteCommands().*command)(arguments...);
    };
}

} // namespace

VaultInspectorInputs vaultInspectorInputs(Workbench &workbench)
{
    const WorkbenchState &state = workbench.state();
    VaultInspectorInputs inputs;

    VaultInspectorSnapshot &snapshot = inputs.snapshot;
    snapshot.selectedItemID = state.selectedCardFieldItemID();
    snapshot.selectedCard = state.selectedZettelCard();
    snapshot.selectedUnplacedCard = state.selectedUnplacedCard();
    snapshot.selectedPendingLiteratureNote = state.selectedPendingLiteratureNote();
    // Has to come before the neighbourhood and the anchor below, which are looked up in
    // snapshot.index and would otherwise be sought in an index not yet filled.
    snapshot.index = state.vaultIndex();
    // Only the Nearby tab shows the neighbourhood: it is worked out only
    // while that tab is selected, not on every keystroke in the Main Box.
    if (state.selectedContextRailTab() == ContextRailTab::nearby && snapshot.selectedCard)
        snapshot.neighborhood = snapshot.index.neighborhoodProjection().neighborhood(snapshot.selectedCard);
    snapshot.pinnedItems = state.pinnedItems();
    snapshot.selectedAnchor = snapshot.index.card(state.selectedPlacementAnchorID());
    snapshot.indexTermFocusRequest = state.indexTermFocusRequest();

    using State = WorkbenchState;
    VaultInspectorBindings &bindings = inputs.bindings;
    bindings.selectedTab = stateBinding<ContextRailTab>(workbench, std::mem_fn(&State::selectedContextRailTab),
        std::mem_fn(&State::setSelectedContextRailTab));
    // Goes through the placed selection, whereas snapshot.selectedItemID comes from the selected
    // field item.
    bindings.selectedCardID = stateBinding<std::optional<QString>>(workbench, std::mem_fn(&State::placedSelection),
        std::mem_fn(&State::setPlacedSelection));
    // Writing a new anchor changes the state at once, while snapshot.selectedAnchor keeps the card
    // found in this call.
    bindings.selectedAnchorID = stateBinding<std::optional<QString>>(workbench,
        std::mem_fn(&State::selectedPlacementAnchorID), std::mem_fn(&State::setSelectedPlacementAnchorID));
    bindings.selectedPlacementAction = stateBinding<std::optional<MethodActionKind>>(workbench,
        std::mem_fn(&State::selectedPlacementAction), std::mem_fn(&State::setSelectedPlacementAction));
    bindings.anchorFinderMode = stateBinding<AnchorFinderMode>(workbench, std::mem_fn(&State::anchorFinderMode),
        std::mem_fn(&State::setAnchorFinderMode));
    bindings.anchorFilterText = stateBinding<QString>(workbench, std::mem_fn(&State::anchorFilterText),
        std::mem_fn(&State::setAnchorFilterText));
    bindings.isContextVisible = stateBinding<bool>(workbench, std::mem_fn(&State::isContextVisible),
        std::mem_fn(&State::setContextVisible));
    bindings.bibQuery = stateBinding<QString>(workbench, std::mem_fn(&State::bibQuery), std::mem_fn(&State::setBibQuery));
    bindings.indexQuery = stateBinding<QString>(workbench, std::mem_fn(&State::indexQuery),
        std::mem_fn(&State::setIndexQuery));
    bindings.indexTermDraft = stateBinding<QString>(workbench, std::mem_fn(&State::indexTermDraft),
        std::mem_fn(&State::setIndexTermDraft));
    bindings.mainBoxQuery = stateBinding<QString>(workbench, std::mem_fn(&State::mainBoxFilterText),
        std::mem_fn(&State::setMainBoxFilterText));

    // The lambdas below that need the workbench copy this guard; capturing `workbench` or `state`
    // would leave them with dangling references once it is destroyed.
    QPointer<Workbench> guarded(&workbench);
    // Works for whichever card the rail passes and on any tab, unlike the snapshot's
    // neighbourhood. It reads the index current at the run, which may be newer than
    // snapshot.index. No card or no workbench gives the empty neighbourhood.
    inputs.actions.anchorNeighborhood = [guarded](const std::optional<ZettelCard> &card) {
        if (!guarded || !card)
            return CardNeighborhood::empty();
        return guarded->state().vaultIndex().neighborhoodProjection().neighborhood(card);
    };
    // Uses no workbench and so needs no guard. The new view is not kept here: its lifetime rests
    // with the parent or the caller.
    inputs.actions.makePinnedBodyView = [](const QString &body, const QSet<QString> &cardKeys, QWidget *parent) {
        return new ZettelMarkdownPreviewTextView(body, cardKeys, parent);
    };
    inputs.actions.openWindow = [](const QString &identifier) { WindowRegistry::shared().openWindow(identifier); };
    inputs.actions.openPinnedItem = [guarded](const CardFieldItem &item) {
        if (guarded)
            guarded->pinCommands().openPinnedItem(item);
    };
    inputs.actions.unpinItem = [guarded](const CardFieldItem &item) {
        if (guarded)
            guarded->pinCommands().unpinItem(item);
    };
    inputs.actions.insertPinnedCardReference = [guarded](const ZettelCard &pinned) {
        if (guarded)
            guarded->pinCommands().insertPinnedCardReference(pinned);
    };
    inputs.actions.insertPinnedCardLink = [guarded](const ZettelCard &pinned) {
        if (guarded)
            guarded->pinCommands().insertPinnedCardLink(pinned);
    };
    VaultInspectorActions &actions = inputs.actions;
    // The flag is passed by value, a shape that literatureNoteAction does not produce.
    actions.insertBibTeXCitation = [guarded](const BibTeXEntry &entry, bool withLocator) {
        if (guarded)
            guarded->literatureNoteCommands().insertBibTeXCitation(entry, withLocator);
    };
    using Commands = LiteratureNoteCommands;
    actions.openOrCreateLiteratureNote = literatureNoteAction(workbench, &Commands::openOrCreateLiteratureNote);
    actions.bindInboxToLiteratureNote = literatureNoteAction(workbench, &Commands::bindInboxToLiteratureNote);
    actions.reconcilePendingLiteratureNote = literatureNoteAction(workbench, &Commands::reconcilePendingLiteratureNote);
    actions.openBibTeXURL = literatureNoteAction(workbench, &Commands::openBibTeXURL);
    actions.openBibTeXDOI = literatureNoteAction(workbench, &Commands::openBibTeXDOI);
    actions.openBibTeXAttachment = literatureNoteAction(workbench, &Commands::openBibTeXAttachment);
    actions.revealBibTeXAttachment = literatureNoteAction(workbench, &Commands::revealBibTeXAttachment);
    // Anchor and kind come from the caller, not from the selected anchor and placement action in
    // the state, so a change of those in between does not alter this placement.
    actions.placeUnplacedCard = [guarded](const UnplacedCard &card, const ZettelCard &anchor, MethodActionKind kind) {
        if (guarded)
            guarded->placements().placeUnplacedCard(card, anchor, kind);
    };
    actions.placeUnplacedRootCard = [guarded](const UnplacedCard &card, const QString &rootID) {
        if (guarded)
            guarded->placements().placeUnplacedRootCard(card, rootID);
    };
    // Hands over the term alone. No card of the snapshot goes with it, so which card is meant is
    // settled when the command runs.
    inputs.actions.addSelectedCardToIndex = [guarded](const QString &term) {
        if (guarded)
            guarded->indexCommands().addSelectedCardToIndex(term);
    };
    inputs.actions.removeCardFromIndex = [guarded](const ZettelCard &card, const IndexEntry &entry) {
        if (guarded)
            guarded->indexCommands().removeCardFromIndex(card, entry);
    };
    inputs.actions.revealIndexCard = [guarded](const IndexEntry &entry) {
        // Needs only the entry's file URL, so neither the index nor the selection is consulted.
        if (guarded)
            guarded->systemOpener().revealInFileManager(entry.fileURL);
    };
    return inputs;
}

} // namespace sarvinel
