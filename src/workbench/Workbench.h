#pragma once

#include "platform/OncePerTurn.h"
#include "vault/VaultChangeMonitor.h"
#include "workbench/MainBoxFocusMovement.h"
#include "workbench/MainBoxSearch.h"
#include "workbench/RuntimeStateFile.h"
#include "workbench/RefreshIndicator.h"
#include "workbench/VaultLoading.h"
#include "workbench/WorkbenchCommandRouting.h"
#include "workbench/WorkbenchState.h"
#include "workbench/WorkbenchSessions.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace sarvinel {

struct LoadedVault;
class BibliographyExportCommands;
class CardMutationQueue;
class FilePanels;
class ImageCommands;
class LiteratureNoteCommands;
class PinCommands;
class SystemOpener;
class VaultCommands;
class CardSaveActions;
class CommandFrame;
class IndexCommands;
class InboxDeletionCommands;
class NewCardCommands;
class SecondaryWindowCommands;
class PlacementCommands;
class PendingIndexChanges;
class VaultChangeDelivery;

// The workbench of one main window: owns the window's state and its three
// long-lived helpers (change monitor, Main Box search, refresh indicator), and
// runs the window's life cycle: what happens when it appears and goes
// away, how a vault load starts and is applied, how the change monitor
// follows the open folder, and the runtime-state file.
//
// The window builds its widgets from this object's state and connects them
// to its operations; commands of later layers add their operations here.
// Everything runs on the main thread; background results come back to it
// and are dropped when their request is no longer current or the workbench
// is gone.
class Workbench final : public QObject {
    Q_OBJECT

public:
    // `sessions` receives the open vault for the secondary windows (none:
    // publish to nobody); it must outlive the workbench.
    explicit Workbench(const std::optional<QString> &initialVaultURL, WorkbenchSessions *sessions = nullptr,
        QObject *parent = nullptr);
    ~Workbench() override;

    WorkbenchState &state() { return *m_state; }
    const WorkbenchState &state() const { return *m_state; }
    VaultChangeMonitor &changeMonitor() { return *m_changeMonitor; }
    // The results of the Main Box's filter, shared by its list and its keys.
    MainBoxSearch &mainBoxSearch() { return *m_mainBoxSearch; }
    RefreshIndicator &refreshIndicator() { return *m_refreshIndicator; }
    MainBoxFocusMovement &focusMovement() { return *m_focusMovement; }
    WorkbenchSessions &sessions() { return *m_sessions; }
    // The frame the window's file-changing commands run in.
    CommandFrame &commandFrame() { return *m_commandFrame; }
    // The nine edits of the card panes, written on the card mutation queue.
    CardSaveActions &cardSaves() { return *m_cardSaves; }
    CardMutationQueue &cardMutationQueue() { return *m_cardMutationQueue; }
    // New placed cards under or beside the selection, and new inbox cards.
    NewCardCommands &newCards() { return *m_newCards; }
    // Placing an inbox card under or beside an anchor, or as a new root.
    PlacementCommands &placements() { return *m_placements; }
    // Filing the selected card under an Index term, taking a card out.
    IndexCommands &indexCommands() { return *m_indexCommands; }
    // Deleting an inbox note after its confirmation.
    InboxDeletionCommands &inboxDeletion() { return *m_inboxDeletion; }
    // The selected card into the Writing Assembly pool, or focused in the map.
    SecondaryWindowCommands &secondaryWindows() { return *m_secondaryWindows; }

    // The command families of the window.
    VaultCommands &vaultCommands() { return *m_vaultCommands; }
    BibliographyExportCommands &bibliographyExportCommands() { return *m_bibliographyExportCommands; }
    LiteratureNoteCommands &literatureNoteCommands() { return *m_literatureNoteCommands; }
    PinCommands &pinCommands() { return *m_pinCommands; }
    ImageCommands &imageCommands() { return *m_imageCommands; }

    // The file panels and desktop hand-overs the commands use: the real
    // dialogs and desktop unless a test puts its own in place.
    FilePanels &filePanels() { return *m_filePanels; }
    SystemOpener &systemOpener() { return *m_systemOpener; }
    void setDesktop(std::shared_ptr<FilePanels> panels, std::shared_ptr<SystemOpener> opener);

    // The window was shown: the first appearance that finds a folder loads
    // it; every appearance focuses the search field, publishes the vault to
    // the secondary windows, points the change monitor at the folder and
    // writes the runtime-state file.
    void handleAppear();
    // The window went away: the waiting refresh and the indicator are
    // cancelled and the monitor stops. A running load is left to finish.
    void handleDisappear();

    // Takes a load the application started before it built this workbench:
    // the next load, if it is of that folder and asks for no selection,
    // waits for it rather than reading the folder again.
    void adoptStartedLoad(StartedVaultLoad started);
    // Starts loading `folderURL` in the background and, when applied,
    // selects `selection` if the new index still holds it. Returns at once;
    // a newer load makes this one's result stale.
    void loadVault(const QString &folderURL, const std::optional<CardFieldItem::ID> &selection);

    void focusSearchField();
    // Shows or hides the context rail (the rail toggle and command 16). The
    // divider's autosave name goes first, so the layout without the rail is
    // never saved as the divider's position.
    void toggleContextRail();
    void publishVaultToWritingAssembly();
    void publishVaultToVaultMap();
    // Hands the map the index as it is now, before it is asked to focus a
    // card and after a card was renamed (see
    // WorkbenchSessions::catchUpVaultMap).
    void catchUpVaultMap();
    // Keeps the change monitor on the open folder. The watch (and the
    // changes it has collected) is replaced only when the folder changes or
    // goes away, or when the last watch could not see a folder that now
    // reads as readable; other status changes leave it alone, so no change
    // collected meanwhile is lost.
    void restartVaultChangeMonitor();
    // Writes the runtime-state file now (a no-op unless the environment
    // names one).
    void writeRuntimeState();
    // What the window has put on the screen, for the runtime-state file.
    void setRuntimeWindowFacts(const RuntimeWindowFacts &facts);

    MainBoxFocusMode currentFocusMode() const { return m_state->mainBoxFocusMode(); }
    // Gives the captured focus back on a later turn of the event loop.
    void restoreFocus(const WorkbenchFocusSnapshot &snapshot);

    // Files changed on disk behind the workbench's back (none: the folder
    // changed but no file is known). Refreshes the vault once things are quiet.
    void scheduleObservedVaultRefresh(const QString &vaultURL, const std::optional<QSet<QString>> &changedURLs);
    void cancelObservedVaultRefresh();

signals:
    // A load's result was applied to the state.
    void vaultLoadApplied();

private:
    void handleStateChange(WorkbenchState::Field field);
    // The adopted load when it is of `folderURL` and no selection is asked
    // for, else a new one; the adopted load is dropped either way.
    BackgroundFuture<LoadedVault> startLoad(const QString &folderURL, const std::optional<CardFieldItem::ID> &selection);
    void applyLoadResult(const QUuid &requestID, const QString &folderURL, const LoadedVault &loaded);

    std::unique_ptr<WorkbenchState> m_state;
    NoWorkbenchSessions m_noSessions;
    WorkbenchSessions *m_sessions;
    std::unique_ptr<VaultChangeMonitor> m_changeMonitor;
    std::unique_ptr<MainBoxSearch> m_mainBoxSearch;
    std::unique_ptr<RefreshIndicator> m_refreshIndicator;
    std::unique_ptr<MainBoxFocusMovement> m_focusMovement;

    // Whether the current watch started on a folder that could not be read.
    bool m_monitorStartedUnreadable = false;
    OncePerTurn m_runtimeStateWrite;
    std::optional<RuntimeWindowFacts> m_runtimeWindowFacts;
    // The search-focus request of the last appearance, while its first
    // load is still to be applied.
    std::optional<int> m_appearSearchFocusGeneration;
    std::optional<StartedVaultLoad> m_adoptedLoad;
    // The selection the Index term draft is typed for, under its newest id:
    // a title save renames the card's file and selects the card anew, which
    // is no other card, so the term stays.
    std::optional<CardFieldItem::ID> m_termDraftSelection;
    std::unique_ptr<PendingIndexChanges> m_pendingChanges;
    std::unique_ptr<VaultChangeDelivery> m_delivery;
    std::unique_ptr<CommandFrame> m_commandFrame;
    std::unique_ptr<CardMutationQueue> m_cardMutationQueue;
    std::unique_ptr<CardSaveActions> m_cardSaves;
    std::shared_ptr<FilePanels> m_filePanels;
    std::shared_ptr<SystemOpener> m_systemOpener;
    std::unique_ptr<VaultCommands> m_vaultCommands;
    std::unique_ptr<BibliographyExportCommands> m_bibliographyExportCommands;
    std::unique_ptr<LiteratureNoteCommands> m_literatureNoteCommands;
    std::unique_ptr<PinCommands> m_pinCommands;
    std::unique_ptr<ImageCommands> m_imageCommands;
    std::unique_ptr<NewCardCommands> m_newCards;
    std::unique_ptr<PlacementCommands> m_placements;
    std::unique_ptr<IndexCommands> m_indexCommands;
    std::unique_ptr<InboxDeletionCommands> m_inboxDeletion;
    std::unique_ptr<SecondaryWindowCommands> m_secondaryWindows;
};

} // namespace sarvinel
