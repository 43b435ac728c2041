/*
 * Gathers what the Main Box needs from its workbench. Some members are read from the state during
 * the call; the bindings and actions are closures that run later and reach the workbench through a
 * QPointer. The QPointer turns null when the workbench is destroyed, so a closure that outlives it
 * gives a neutral value or does nothing.
 */
#include "app/MainBoxAssembly.h"

#include "workbench/PinCommands.h"
#include "workbench/Workbench.h"

#include <QPointer>

namespace sarvinel {

Binding<std::optional<CardFieldItem::ID>> selectedItemIDBinding(Workbench &workbench)
{
    const QPointer<Workbench> bench(&workbench);
    return {[bench] { return bench ? bench->state().selectedCardFieldItemID() : std::optional<CardFieldItem::ID>(); },
        [bench](const std::optional<CardFieldItem::ID> &id) {
            if (bench)
                bench->state().setSelectedItemID(id);
        }};
}

Binding<MainBoxFocusMode> mainBoxFocusModeBinding(Workbench &workbench)
{
    const QPointer<Workbench> bench(&workbench);
    // A getter has to return some mode, so search stands in once the workbench is gone.
    return {[bench] { return bench ? bench->state().mainBoxFocusMode() : MainBoxFocusMode::search; },
        [bench](const MainBoxFocusMode &mode) {
            if (bench)
                bench->state().setMainBoxFocusMode(mode);
        }};
}

MainBoxBrowserInputs mainBoxBrowserInputs(Workbench &workbench)
{
    // The Main Box may outlive a turn of its workbench (a late key during
    // the window's destruction): every member checks that it still exists.
    const QPointer<Workbench> bench(&workbench);
    MainBoxBrowserInputs inputs;
    // This reference is for use within the call only. The closures capture `bench` instead,
    // because a captured reference would dangle once the workbench is destroyed.
    const WorkbenchState &state = workbench.state();
    inputs.vaultIndex = state.vaultIndex();
    inputs.isFirstLoadRunning = state.isAwaitingFirstLoad();
    inputs.pinnedItemIDs = state.pinnedItemIDs();
    inputs.scrollTargetID = state.mainBoxScrollTargetID();
    inputs.scrollRequest = state.mainBoxScrollRequest();
    inputs.recenterRequest = state.mainBoxRecenterRequest();
    // With another tab selected the term keeps its default, even if the state still holds a query.
    if (state.selectedContextRailTab() == ContextRailTab::index)
        inputs.activeIndexTerm = state.indexQuery();
    inputs.selectedItemID = selectedItemIDBinding(workbench);
    // Both search calls below get the same trimmed text and index, so the results and the
    // searching flag answer for one query. A filter of " tree " is looked up as "tree", while the
    // `filterText` binding still gives the text with its spaces.
    const QString trimmedFilter = state.mainBoxFilterText().trimmed();
    inputs.results = workbench.mainBoxSearch().resultsOrLatest(trimmedFilter, state.vaultIndex());
    inputs.isSearchingFirstResults = workbench.mainBoxSearch().awaitsFirstResults(trimmedFilter, state.vaultIndex());
    inputs.filterText = {[bench] { return bench ? bench->state().mainBoxFilterText() : QString(); },
                         [bench](const QString &text) {
                             if (bench)
                                 bench->state().setMainBoxFilterText(text);
                         }};
    inputs.focusMode = mainBoxFocusModeBinding(workbench);
    inputs.moveResultUp = [bench] {
        if (bench)
            bench->focusMovement().moveResultSelection(MoveDirection::up);
    };
    inputs.moveResultDown = [bench] {
        if (bench)
            bench->focusMovement().moveResultSelection(MoveDirection::down);
    };
    // A row's pin button does what Pin Card does for that row's item.
    inputs.togglePinnedItem = [bench](const CardFieldItem &item) {
        if (bench)
            bench->pinCommands().togglePinnedItem(item);
    };
    return inputs;
}

} // namespace sarvinel
