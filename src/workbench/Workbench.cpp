#include "workbench/Workbench.h"

#include "workbench/FocusTarget.h"
#include "workbench/SplitViewAutosave.h"
#include "workbench/RuntimeStateFile.h"
#include "workbench/SelectionResolution.h"
#include "vault/WorkbenchStateStore.h"
#include "workbench/VaultLoading.h"
#include "platform/BackgroundWork.h"
#include "workbench/CardMutationQueue.h"
#include "workbench/FilePanels.h"
#include "workbench/SystemOpener.h"
#include "workbench/BibliographyExportCommands.h"
#include "workbench/CardSaveActions.h"
#include "workbench/CommandFrame.h"
#include "workbench/ImageCommands.h"
#include "workbench/LiteratureNoteCommands.h"
#include "workbench/PinCommands.h"
#include "workbench/VaultCommands.h"
#include "workbench/IndexCommands.h"
#include "workbench/InboxDeletionCommands.h"
#include "workbench/NewCardCommands.h"
#include "workbench/PlacementCommands.h"
#include "workbench/SecondaryWindowCommands.h"
#include "workbench/VaultChangeDelivery.h"
#include "workbench/VaultRefresh.h"
#include "map/VaultMapSession.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace sarvinel {

Workbench::Workbench(const std::optional<QString> &initialVaultURL, WorkbenchSessions *sessions, QObject *parent)
    : QObject(parent)
    , m_state(std::make_unique<WorkbenchState>(initialVaultURL))
    , m_sessions(sessions ? sessions : &m_noSessions)
    , m_changeMonitor(std::make_unique<VaultChangeMonitor>())
    , m_mainBoxSearch(std::make_unique<MainBoxSearch>())
    , m_refreshIndicator(std::make_unique<RefreshIndicator>(*m_state))
    , m_focusMovement(std::make_unique<MainBoxFocusMovement>(*m_state, *m_mainBoxSearch))
    // One write per turn of the event loop: the file never shows a state
    // half-way through an update (a new selection against the old index).
    , m_runtimeStateWrite(this, [this] { writeRuntimeState(); })
    , m_pendingChanges(std::make_unique<PendingIndexChanges>())
    , m_delivery(std::make_unique<VaultChangeDelivery>(*m_state, *m_sessions, *m_refreshIndicator, *m_pendingChanges))
    , m_commandFrame(std::make_unique<CommandFrame>(*m_state, *m_sessions, *m_refreshIndicator, *m_pendingChanges,
          [this] { m_delivery->cancel(); }))
    , m_cardMutationQueue(std::make_unique<CardMutationQueue>())
    , m_cardSaves(std::make_unique<CardSaveActions>(*m_state, *m_cardMutationQueue))
    , m_filePanels(std::make_shared<DialogFilePanels>([state = QPointer<WorkbenchState>(m_state.get())] {
        return state ? state->vaultStatus().url : std::nullopt;
    }))
    // A reveal that no file manager could do is reported like any failure.
    , m_systemOpener(std::make_shared<DesktopSystemOpener>([state = QPointer<WorkbenchState>(m_state.get())](
                                                               const QString &message) {
        if (state)
            state->reportCardError(message);
    }))
    , m_vaultCommands(std::make_unique<VaultCommands>(*this))
    , m_bibliographyExportCommands(std::make_unique<BibliographyExportCommands>(*this))
    , m_literatureNoteCommands(std::make_unique<LiteratureNoteCommands>(*this))
    , m_pinCommands(std::make_unique<PinCommands>(*this))
    , m_imageCommands(std::make_unique<ImageCommands>(*this))
    , m_newCards(std::make_unique<NewCardCommands>(*m_state, *m_commandFrame,
          NewCardServices::standard([this] { m_focusMovement->focusTitle(); },
              [this](const QString &path) { m_systemOpener->revealInFileManager(path); })))
    , m_placements(std::make_unique<PlacementCommands>(*m_state, *m_commandFrame, *m_cardSaves))
    , m_indexCommands(std::make_unique<IndexCommands>(*m_state, *m_commandFrame))
    , m_inboxDeletion(std::make_unique<InboxDeletionCommands>(*m_state, *m_commandFrame, *m_cardSaves, *m_focusMovement))
    , m_secondaryWindows(std::make_unique<SecondaryWindowCommands>(*m_state, *m_commandFrame, SecondaryWindows()))
{
    m_delivery->followCommandRefreshesOf(*m_commandFrame);
    m_delivery->followCardSavesOf(*m_cardMutationQueue);
    m_focusMovement->setCreateInboxCardFromFilter([this] { m_newCards->createInboxCard(m_state->mainBoxFilterText()); });
    connect(m_cardSaves.get(), &CardSaveActions::savedCardApplied, this,
        [this](const CardFieldItem &saved, const std::optional<FileStamp> &readBackStamp) {
            m_pendingChanges->recordSave(saved, readBackStamp);
        });
    // A card renamed behind the window's back is followed as one the window
    // renamed itself.
    connect(m_delivery.get(), &VaultChangeDelivery::selectedPlacedCardRenamed, m_cardSaves.get(),
        &CardSaveActions::replacePlacedCardID);
    // The map's focus requests (Open Vault Map, the Nearby tab) name cards
    // as this window knows them, also one it has just created or renamed.
    connect(&VaultMapSession::shared(), &VaultMapSession::focusAboutToBeRequested, this,
        &Workbench::catchUpVaultMap);
    // The map names a renamed card by its new file at once, not only after
    // the next refresh: its Open Card would otherwise ask for the old file,
    // which this window no longer knows.
    connect(m_cardSaves.get(), &CardSaveActions::placedCardRenamed, this, &Workbench::catchUpVaultMap);
    m_termDraftSelection = m_state->selectedCardFieldItemID();
    connect(m_cardSaves.get(), &CardSaveActions::placedCardRenamed, this,
        [this](const QString &oldID, const QString &newID) {
            if (m_termDraftSelection == CardFieldItem::ID::placed(oldID))
                m_termDraftSelection = CardFieldItem::ID::placed(newID);
        });
    // Connected after the initial values are in place: change handlers do
    // not run for them.
    connect(m_state.get(), &WorkbenchState::changed, this, &Workbench::handleStateChange);
}

Workbench::~Workbench()
{
    // Nothing that outlives the workbench may call back into it.
    m_changeMonitor->stop();
    m_refreshIndicator->cancel();
    m_imageCommands.reset();
    m_pinCommands.reset();
    m_literatureNoteCommands.reset();
    m_bibliographyExportCommands.reset();
    m_vaultCommands.reset();
    // Queued saves are written before the window's state goes away; their
    // outcomes are no longer shown.
    m_cardSaves.reset();
    m_cardMutationQueue.reset();
    m_newCards.reset();
    m_placements.reset();
    m_indexCommands.reset();
    m_inboxDeletion.reset();
    m_secondaryWindows.reset();
    m_commandFrame.reset();
    m_delivery.reset();
}

void Workbench::handleStateChange(WorkbenchState::Field field)
{
    switch (field) {
    case WorkbenchState::Field::vaultStatus:
        restartVaultChangeMonitor();
        break;
    case WorkbenchState::Field::selectedCardFieldItemID:
        // The term typed for one card is not for the next.
        if (std::exchange(m_termDraftSelection, m_state->selectedCardFieldItemID())
            != m_state->selectedCardFieldItemID())
            m_state->setIndexTermDraft(QString());
        m_runtimeStateWrite.request();
        break;
    case WorkbenchState::Field::mainBoxFocusMode:
    case WorkbenchState::Field::mainBoxFilterText:
    case WorkbenchState::Field::workProgress:
        m_runtimeStateWrite.request();
        break;
    default:
        break;
    }
}

void Workbench::handleAppear()
{
    const VaultStatus &status = m_state->vaultStatus();
    if (!m_state->hasLoadedInitialVault() && status.url) {
        m_state->setHasLoadedInitialVault(true);
        loadVault(*status.url, std::nullopt);
    }
    focusSearchField();
    m_appearSearchFocusGeneration = FocusTarget::search().focusGeneration();
    publishVaultToWritingAssembly();
    publishVaultToVaultMap();
    restartVaultChangeMonitor();
    writeRuntimeState();
}

void Workbench::handleDisappear()
{
    cancelObservedVaultRefresh();
    m_refreshIndicator->cancel();
    m_changeMonitor->stop();
}

void Workbench::loadVault(const QString &folderURL, const std::optional<CardFieldItem::ID> &selection)
{
    const QUuid requestID = m_state->beginReloadRequest();
    m_refreshIndicator->start(requestID);
    if (m_state->vaultStatus().url != folderURL) {
        m_state->setVaultStatus(unloadedVaultStatus(folderURL));
        m_state->setVaultLoadError(std::nullopt);
    }
    whenBackgroundWorkEnds<LoadedVault>(this, startLoad(folderURL, selection),
        [this, requestID, folderURL](const LoadedVault &loaded) { applyLoadResult(requestID, folderURL, loaded); },
        [this, requestID, folderURL](const QString &description) {
            if (!m_state->mayApplyResult(requestID, folderURL))
                return;
            m_refreshIndicator->finish(requestID);
            m_state->reportCardError(tr("Could not load the vault: ") + description);
        });
}

void Workbench::adoptStartedLoad(StartedVaultLoad started)
{
    m_adoptedLoad = std::move(started);
}

BackgroundFuture<LoadedVault> Workbench::startLoad(
    const QString &folderURL, const std::optional<CardFieldItem::ID> &selection)
{
    // Offered to the first load only: what a later load would take could
    // be older than what that load's caller has seen.
    std::optional<StartedVaultLoad> adopted = std::exchange(m_adoptedLoad, std::nullopt);
    if (adopted && adopted->folderURL == folderURL && !selection)
        return adopted->outcome;
    return startVaultLoad(folderURL, selection).outcome;
}

void Workbench::applyLoadResult(const QUuid &requestID, const QString &folderURL, const LoadedVault &loaded)
{
    if (!m_state->mayApplyResult(requestID, folderURL))
        return;
    m_refreshIndicator->finish(requestID);
    applyLoadedVault(*m_state, *m_sessions, loaded, folderURL);
    // The first load after an appearance clears the focus like every load;
    // the search field the appearance asked for gets it back, unless a
    // newer focus request has been made since.
    if (m_appearSearchFocusGeneration) {
        const bool stillLatest = FocusTarget::search().isCurrent(*m_appearSearchFocusGeneration);
        const bool cardFocusPending = m_state->pendingPlacedTitleFocusID() || m_state->pendingBodyFocusID();
        if (stillLatest && !cardFocusPending && m_state->mainBoxFocusMode() == MainBoxFocusMode::search)
            FocusTarget::search().request();
        m_appearSearchFocusGeneration.reset();
    }
    emit vaultLoadApplied();
}

void Workbench::focusSearchField()
{
    m_focusMovement->focusSearchField();
}

void Workbench::publishVaultToWritingAssembly()
{
    if (const auto &url = m_state->vaultStatus().url)
        m_sessions->setWritingAssemblyVault(*url, m_state->vaultIndex(), m_state->vaultLoadError());
}

void Workbench::publishVaultToVaultMap()
{
    if (const auto &url = m_state->vaultStatus().url)
        publishVaultMapSession(*m_state, *m_sessions, *url, m_state->vaultIndex());
}

void Workbench::catchUpVaultMap()
{
    // Only the open vault's own index: while a vault loads, the window
    // still holds the one before it (or none), and the load publishes its
    // own when it lands. A vault that could not be loaded was told to the
    // map with its error.
    const auto &url = m_state->vaultStatus().url;
    if (url && m_state->vaultIndex().sourceVaultURL() == url && !m_state->vaultLoadError())
        m_sessions->catchUpVaultMap(*url, m_state->vaultIndex());
}

void Workbench::restartVaultChangeMonitor()
{
    cancelObservedVaultRefresh();
    const VaultStatus &status = m_state->vaultStatus();
    if (!status.url) {
        m_changeMonitor->stop();
        return;
    }
    const bool sameFolder = m_changeMonitor->presentedItemURL() == status.url;
    const bool nowReadable = m_monitorStartedUnreadable && status.isReadable;
    if (sameFolder && !nowReadable)
        return;
    const QString folder = *status.url;
    // Judged on the folder itself: the status of a folder whose first load
    // has not been applied yet says "not readable" without having looked.
    const QFileInfo folderInfo(folder);
    m_monitorStartedUnreadable = !(folderInfo.isDir() && folderInfo.isReadable());
    m_changeMonitor->start(folder, [this, folder](const std::optional<QSet<QString>> &changedURLs) {
        scheduleObservedVaultRefresh(folder, changedURLs);
    });
}

void Workbench::writeRuntimeState()
{
    const std::optional<CardFieldItem> selected = m_state->selectedCardFieldItem();
    const std::optional<WorkProgress> &work = m_state->workProgress();
    writeRuntimeStateFile(runtimeStateText(m_state->mainBoxFocusMode(),
        selected ? selected->displayID() : QString(), m_state->mainBoxFilterText(),
        work ? (work->title + u' ' + work->countText()).trimmed() : QString(), m_runtimeWindowFacts));
}

void Workbench::setRuntimeWindowFacts(const RuntimeWindowFacts &facts)
{
    if (m_runtimeWindowFacts == facts)
        return;
    m_runtimeWindowFacts = facts;
    m_runtimeStateWrite.request();
}

void Workbench::restoreFocus(const WorkbenchFocusSnapshot &snapshot)
{
    QTimer::singleShot(0, this, [this, snapshot] { m_focusMovement->applyFocusSnapshot(snapshot); });
}

void Workbench::cancelObservedVaultRefresh()
{
    m_delivery->cancel();
}

void Workbench::scheduleObservedVaultRefresh(const QString &vaultURL, const std::optional<QSet<QString>> &changedURLs)
{
    m_delivery->schedule(vaultURL, changedURLs);
}

void Workbench::toggleContextRail()
{
    SplitViewAutosaveRegistry::clearAutosaveName(QString::fromLatin1(mainContextSplitName));
    m_state->setContextVisible(!m_state->isContextVisible());
}

void Workbench::setDesktop(std::shared_ptr<FilePanels> panels, std::shared_ptr<SystemOpener> opener)
{
    m_filePanels = std::move(panels);
    m_systemOpener = std::move(opener);
}

} // namespace sarvinel
