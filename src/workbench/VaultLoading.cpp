/*
 * Loads a vault folder into a `LoadedVault` and puts that value into the window.
 * `loadVaultSnapshot` gathers index, status, pins and errors without touching `WorkbenchState` or
 * the sessions, which lets `startVaultLoad` run it in the background. `applyLoadedVault` then
 * writes the result to both, in an order that matters because the sessions are given values read
 * back from the state.
 */
#include "workbench/VaultLoading.h"

#include "index/VaultIndexLoading.h"
#include "platform/FileError.h"
#include "store/CardStoreErrors.h"
#include "workbench/SelectionResolution.h"
#include "workbench/WorkbenchState.h"
#include "store/InboxCardWriters.h"
#include "vault/WorkbenchStateStore.h"
#include "workbench/WorkbenchSessions.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace sarvinel {

namespace {

// An index without cards is not enough. With three markdown files on disk that yielded no card,
// the count is 3 and no starter is written into the folder.
bool needsStarterCard(const VaultProjectionSnapshot &snapshot)
{
    const VaultStatus &status = snapshot.status;
    return !snapshot.loadError && holdsNoCard(snapshot.index) && status.isReadable && status.hasCardsDirectory
        && status.markdownFileCount == 0;
}

} // namespace

bool holdsNoCard(const VaultIndex &index)
{
    // Pending literature notes count too, so a vault holding nothing else is not treated as empty.
    return index.cards().isEmpty() && index.unplacedCards().isEmpty() && index.literatureNotes().isEmpty()
        && index.pendingLiteratureNotes().isEmpty();
}

LoadedVault loadVaultSnapshot(const QString &vaultURL, const std::optional<CardFieldItem::ID> &selection,
    const QDateTime &now)
{
    VaultProjectionSnapshot snapshot = loadVaultProjectionSnapshot(vaultURL);
    LoadedVault loaded;
    loaded.selectedID = selection;
    if (needsStarterCard(snapshot)) {
        try {
            const UnplacedCard starter = createWelcomeCard(vaultURL, now);
            // The first snapshot was taken before the card existed, so the folder is read again to
            // get the card into the index and the status.
            snapshot = loadVaultProjectionSnapshot(vaultURL);
            // A selection the caller asked for wins over the starter card.
            if (!selection)
                loaded.selectedID = CardFieldItem::ID::unplaced(starter.id);
        } catch (const FileError &error) {
            // A failed starter does not fail the load: the snapshot already read is still used,
            // and the error travels along for `applyLoadedVault` to report.
            loaded.bootstrapError = error.description();
        } catch (const CardStoreError &error) {
            loaded.bootstrapError = error.description();
        }
    }
    loaded.status = std::move(snapshot.status);
    loaded.index = std::move(snapshot.index);
    loaded.loadError = std::move(snapshot.loadError);
    // A folder that is missing, is a file or may not be read loads as an
    // empty index; say why rather than show a vault without cards.
    if (!loaded.loadError && (!QFileInfo(vaultURL).isDir() || !loaded.status.isReadable))
        loaded.loadError = vaultFolderAccessError(vaultURL);
    // This must follow the move of the index into `loaded`, because the pins are looked up against
    // `loaded.index`.
    loadSavedPins(loaded, vaultURL);
    return loaded;
}

StartedVaultLoad startVaultLoad(const QString &vaultURL, const std::optional<CardFieldItem::ID> &selection)
{
    // Both arguments are captured by value, since the work can outlast the caller's references.
    return {vaultURL,
        startInBackground<LoadedVault>([vaultURL, selection] { return loadVaultSnapshot(vaultURL, selection); })};
}

void loadSavedPins(LoadedVault &loaded, const QString &vaultURL)
{
    const PinnedItemLookup lookup = pinnedItemLookup(loaded.index);
    loaded.pinnedCardIDs = loadPinnedCardIDs(vaultURL, lookup);
    loaded.pinnedLiteratureNoteIDs = loadPinnedLiteratureNoteIDs(vaultURL, lookup);
}

void applyLoadedVault(WorkbenchState &state, WorkbenchSessions &sessions, const LoadedVault &loaded,
    const QString &vaultURL)
{
    if (loaded.bootstrapError) {
        state.reportCardError(
            QCoreApplication::translate("VaultLoading", "Could not create the empty-vault starter card: ")
            + *loaded.bootstrapError);
    }
    // The wanted item is checked against the new index before any state changes, and this one
    // answer serves both the selection and the placement anchor.
    const std::optional<CardFieldItem::ID> resolved = resolvedSelection(loaded.selectedID, loaded.index);
    state.setVaultStatus(loaded.status);
    // Set before the sessions are updated, because they are passed `state.vaultLoadError()` and
    // would otherwise get the previous load's error.
    state.setVaultLoadError(loaded.loadError);
    state.setVaultIndex(loaded.index);
    sessions.setWritingAssemblyVault(vaultURL, loaded.index, state.vaultLoadError());
    publishVaultMapSession(state, sessions, vaultURL, loaded.index);
    state.setPinnedCardIDs(loaded.pinnedCardIDs);
    state.setPinnedLiteratureNoteIDs(loaded.pinnedLiteratureNoteIDs);
    // `publishVaultMapSession` above ran while the state still held the old pins, so the map is
    // given the new ones here.
    sessions.setVaultMapPinnedCardIDs(state.pinnedCardIDs());
    state.setPendingBodyFocusID(std::nullopt);
    state.setPendingPlacedTitleFocusID(std::nullopt);
    state.setSelectedCardFieldItemID(resolved);
    // A placed card is its own anchor. For any other selection, or none, the anchor comes from the
    // cards of the new index, so none is carried over from the previous vault.
    if (resolved && resolved->kind == CardFieldItem::Kind::placed)
        state.setSelectedPlacementAnchorID(resolved->id);
    else
        state.setSelectedPlacementAnchorID(preferredInitialCardID(loaded.index.cards().toList()));
    state.setSelectedPlacementAction(std::nullopt);
    state.requestFocusReset();
}

void publishVaultMapSession(const WorkbenchState &state, WorkbenchSessions &sessions, const QString &vaultURL,
    const VaultIndex &index)
{
    // The pins are copied first and set again after the vault, so the map ends with the state's
    // pins whatever setting the vault does to them.
    const QList<QString> pins = state.pinnedCardIDs();
    sessions.setVaultMapVault(vaultURL, index, state.vaultLoadError());
    sessions.setVaultMapPinnedCardIDs(pins);
}

} // namespace sarvinel
