/*
 * Builds one struct of values, actions and bindings for the card work surface from the workbench's
 * current state. Values such as the selected item, the proposals and the card keys are read during
 * the call and stay as they were until the next one. Guarded actions hold a QPointer instead and
 * reach the state or a command object when they run. Title and body edits come back through them
 * to the save that fits the kind of item, while deletions are first written into the state as
 * candidates.
 */
#include "app/CardWorkSurfaceAssembly.h"

#include "app/MainBoxAssembly.h"
#include "workbench/CardSaveActions.h"
#include "workbench/ImageCommands.h"
#include "workbench/NewCardCommands.h"
#include "workbench/SelectionResolution.h"
#include "workbench/Workbench.h"

#include <QPointer>

#include <type_traits>

namespace sarvinel {

namespace {

// Tries the four kinds in turn and stops at the first accessor that gives a pointer, so one edit
// leads to at most one save. An item for which all four give null leads to none.
void saveTitle(Workbench &workbench, const CardFieldItem &item, const QString &title)
{
    CardSaveActions &saves = workbench.cardSaves();
    if (const ZettelCard *card = item.placedCard())
        saves.updateCardTitle(*card, title);
    else if (const UnplacedCard *card = item.unplacedCard())
        saves.updateUnplacedTitle(*card, title);
    else if (const LiteratureNote *note = item.literatureNote())
        saves.updateLiteratureNoteTitle(*note, title);
    else if (const PendingLiteratureNote *note = item.pendingLiteratureNote())
        saves.updatePendingLiteratureNoteTitle(*note, title);
}

// `base` is the card as the pane's body last took it, which is not always
// the card the index holds now: when another program changed the card
// while the pane held unsaved edits, the edits win, and the store then
// finds the other program's version on disk (it differs from `base`) and
// keeps it aside. Saves of this window in between are caught up by the
// card mutation queue.
void saveBody(Workbench &workbench, const CardFieldItem &base, const QString &body)
{
    CardSaveActions &saves = workbench.cardSaves();
    // The card comes from `base`, not from the current index. Looking it up again here would hand
    // the save a newer version and hide how it differs from the one the pane was editing.
    if (const ZettelCard *card = base.placedCard())
        saves.updateCardBody(*card, body);
    else if (const UnplacedCard *card = base.unplacedCard())
        saves.updateUnplacedBody(*card, body);
    else if (const LiteratureNote *note = base.literatureNote())
        saves.updateLiteratureNoteBody(*note, body);
    else if (const PendingLiteratureNote *note = base.pendingLiteratureNote())
        saves.updatePendingLiteratureNoteBody(*note, body);
}

// type_identity_t keeps `action` out of template argument deduction, which would fail on a lambda
// because it is no std::function. The caller spells out the argument types instead:
// onWorkbench<const QString &> takes a callable of (Workbench &, const QString &) and gives a
// function of (const QString &).
template <typename... Arguments>
std::function<void(Arguments...)> onWorkbench(const QPointer<Workbench> &bench,
    std::type_identity_t<std::function<void(Workbench &, Arguments...)>> action)
{
    // Guard and action are captured by value because the result outlives this call. Parameters
    // declared as references stay references, so items and texts pass through uncopied.
    return [bench, action](Arguments... arguments) {
        if (bench)
            action(*bench, arguments...);
    };
}

} // namespace

CardWorkSurfaceInputs cardWorkSurfaceInputs(Workbench &workbench)
{
    // The closures below capture this guard and not `workbench` or `state`, which are plain
    // references and would dangle once the workbench is destroyed.
    const QPointer<Workbench> bench(&workbench);
    const WorkbenchState &state = workbench.state();
    CardWorkSurfaceInputs inputs;
    inputs.selectedItem = state.selectedCardFieldItem();
    // Asks the index as it is when the question comes, so an item removed since this call counts
    // as absent. A destroyed workbench contains nothing.
    inputs.containsItem = [bench](const CardFieldItem::ID &id) {
        return bench && cardFieldItem(bench->state().vaultIndex(), id).has_value();
    };

    CardPaneActions &actions = inputs.actions;
    actions.proposals = methodActionProposals(state.selectedZettelCard(), state.vaultIndex().occupiedZettelIDs());
    actions.titleFocusToken = state.titleFocusToken();
    actions.pendingBodyInsertion = state.pendingCardBodyInsertion();
    actions.consumePendingBodyInsertion = onWorkbench<const PendingCardBodyInsertion &>(bench,
        [](Workbench &bench, const PendingCardBodyInsertion &insertion) {
            // Clears the request only if it is still the one the pane has handled. If the pane was
            // given A and B has been set since, consuming A leaves B pending.
            if (bench.state().pendingCardBodyInsertion() == insertion)
                bench.state().setPendingCardBodyInsertion(std::nullopt);
        });
    actions.cardKeys = state.vaultIndex().occupiedZettelIDs();
    actions.bibliography = state.vaultIndex().bibliography();
    actions.updateTitle = onWorkbench<const CardFieldItem &, const QString &>(bench, saveTitle);
    actions.updateBody = onWorkbench<const CardFieldItem &, const QString &>(bench, saveBody);
    actions.updateCardHubStatus = onWorkbench<const ZettelCard &, bool>(bench,
        [](Workbench &bench, const ZettelCard &card, bool isHub) { bench.cardSaves().updateCardHubStatus(card, isHub); });
    // Only candidates: the window asks the user before anything goes.
    actions.deleteUnplacedCard = onWorkbench<const UnplacedCard &>(bench,
        [](Workbench &bench, const UnplacedCard &card) { bench.state().setInboxDeletionCandidate(card); });
    actions.discardPendingLiteratureNote = onWorkbench<const PendingLiteratureNote &>(bench,
        [](Workbench &bench, const PendingLiteratureNote &note) {
            bench.state().setPendingLiteratureDeletionCandidate(note);
        });
    actions.createFromProposal = onWorkbench<const MethodActionProposal &>(bench,
        [](Workbench &bench, const MethodActionProposal &proposal) { bench.newCards().createMainBoxZettel(proposal); });
    actions.openCardID = onWorkbench<const QString &>(bench,
        [](Workbench &bench, const QString &address) { bench.state().openCardLinkTarget(address); });
    actions.openArtifactReference = onWorkbench<const ArtifactReference &, const ZettelCard &>(bench,
        [](Workbench &bench, const ArtifactReference &artifact, const ZettelCard &card) {
            bench.imageCommands().openArtifactReference(artifact, card);
        });
    actions.revealArtifactReference = onWorkbench<const ArtifactReference &, const ZettelCard &>(bench,
        [](Workbench &bench, const ArtifactReference &artifact, const ZettelCard &card) {
            bench.imageCommands().revealArtifactReference(artifact, card);
        });
    actions.openBodyArtifact = onWorkbench<const ArtifactReference &, const QString &>(bench,
        [](Workbench &bench, const ArtifactReference &artifact, const QString &itemFileURL) {
            bench.imageCommands().openArtifact(artifact, itemFileURL);
        });
    actions.importImages = onWorkbench<const CardFieldItem &, const QStringList &>(bench,
        [](Workbench &bench, const CardFieldItem &item, const QStringList &filePaths) {
            // The target is made from the item given with the images, not from the current
            // selection, so a selection that changes meanwhile does not redirect them.
            bench.imageCommands().importDroppedImages(filePaths, {item.id(), item.fileURL()});
        });
    // Handed over without onWorkbench: it is given no workbench, so there is nothing to guard.
    actions.readImagePreviews = readCardImagePreviewsInBackground;
    actions.stageSelectionForIndex = onWorkbench<const QString &>(bench,
        [](Workbench &bench, const QString &text) { bench.newCards().stageSelectionForIndex(text); });
    actions.focusBibTeXKey = onWorkbench<const QString &>(bench,
        [](Workbench &bench, const QString &key) { bench.focusMovement().focusBibTeXKey(key); });

    inputs.selectedItemID = selectedItemIDBinding(workbench);
    // Getter first, then setter. Once the workbench is gone the getter yields an empty optional,
    // which reads as no pending request, and the setter drops the value.
    inputs.pendingPlacedTitleFocusID = {[bench] {
                                            return bench ? bench->state().pendingPlacedTitleFocusID()
                                                         : std::optional<QString>();
                                        },
        [bench](const std::optional<QString> &id) {
            if (bench)
                bench->state().setPendingPlacedTitleFocusID(id);
        }};
    inputs.pendingBodyFocusID = {[bench] {
                                     return bench ? bench->state().pendingBodyFocusID()
                                                  : std::optional<CardFieldItem::ID>();
                                 },
        [bench](const std::optional<CardFieldItem::ID> &id) {
            if (bench)
                bench->state().setPendingBodyFocusID(id);
        }};
    inputs.focusMode = mainBoxFocusModeBinding(workbench);
    return inputs;
}

} // namespace sarvinel
