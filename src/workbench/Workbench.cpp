#include "workbench/Workbench.h"

#include "ui/FocusTarget.h"
#include "workbench/RuntimeStateFile.h"
#include "workbench/SelectionResolution.h"
#include "vault/WorkbenchStateStore.h"
#include "workbench/VaultLoading.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <variant>

namespace sarvinel {

namespace {

// What the workbench waits after its own last write before it reads
// delivered changes, so that the echo of its own saves is not read back.
constexpr qint64 ownEditHoldBackMilliseconds = 1200;

// Runs `work` on the shared pool and hands its value to `done` on the main
// thread, or the sentence of what it threw to `failed`, unless `context` is
// gone by then. No exception crosses the event loop.
template <typename Result, typename Work, typename Done, typename Failed>
void runInBackground(QObject *context, Work work, Done done, Failed failed)
{
    using Outcome = std::variant<Result, QString>;
    auto *watcher = new QFutureWatcher<Outcome>(context);
    QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, context,
        [watcher, done = std::move(done), failed = std::move(failed)] {
            watcher->deleteLater();
            const Outcome outcome = watcher->result();
            if (const Result *result = std::get_if<Result>(&outcome))
                done(*result);
            else
                failed(std::get<QString>(outcome));
        });
    watcher->setFuture(QtConcurrent::run([work = std::move(work)]() -> Outcome {
        try {
            return work();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        } catch (...) {
            return Workbench::tr("An unexpected error occurred.");
        }
    }));
}

bool holdsNoCard(const VaultIndex &index)
{
    return index.cards().isEmpty() && index.unplacedCards().isEmpty() && index.literatureNotes().isEmpty()
        && index.pendingLiteratureNotes().isEmpty();
}

} // namespace

Workbench::Workbench(const std::optional<QString> &initialVaultURL, WorkbenchSessions *sessions, QObject *parent)
    : QObject(parent)
    , m_state(std::make_unique<WorkbenchState>(initialVaultURL))
    , m_sessions(sessions ? sessions : &m_noSessions)
    , m_changeMonitor(std::make_unique<VaultChangeMonitor>())
    , m_refreshIndicator(std::make_unique<RefreshIndicator>(*m_state))
    // One write per turn of the event loop: the file never shows a state
    // half-way through an update (a new selection against the old index).
    , m_runtimeStateWrite(this, [this] { writeRuntimeState(); })
{
    // Connected after the initial values are in place: change handlers do
    // not run for them.
    connect(m_state.get(), &WorkbenchState::changed, this, &Workbench::handleStateChange);
}

Workbench::~Workbench()
{
    // Nothing that outlives the workbench may call back into it.
    m_changeMonitor->stop();
    m_refreshIndicator->cancel();
}

void Workbench::handleStateChange(WorkbenchState::Field field)
{
    switch (field) {
    case WorkbenchState::Field::vaultStatus:
        restartVaultChangeMonitor();
        break;
    case WorkbenchState::Field::selectedCardFieldItemID:
        m_state->setIndexTermDraft(QString());
        m_runtimeStateWrite.request();
        break;
    case WorkbenchState::Field::mainBoxFocusMode:
    case WorkbenchState::Field::mainBoxFilterText:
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
    runInBackground<LoadedVault>(
        this, [folderURL, selection] { return loadVaultSnapshot(folderURL, selection); },
        [this, requestID, folderURL](const LoadedVault &loaded) { applyLoadResult(requestID, folderURL, loaded); },
        [this, requestID, folderURL](const QString &description) {
            if (!m_state->mayApplyResult(requestID, folderURL))
                return;
            m_refreshIndicator->finish(requestID);
            m_state->reportCardError(tr("Could not load the vault: ") + description);
        });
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
    m_state->setMainBoxFocusMode(MainBoxFocusMode::search);
    m_state->setPendingPlacedTitleFocusID(std::nullopt);
    FocusTarget::resultList().cancel();
    FocusTarget::resultKeyboard().cancel();
    FocusTarget::search().request();
}

void Workbench::publishVaultToWritingAssembly()
{
    if (const auto &url = m_state->vaultStatus().url)
        m_sessions->setWritingAssemblyVault(*url, m_state->vaultIndex());
}

void Workbench::publishVaultToVaultMap()
{
    if (const auto &url = m_state->vaultStatus().url)
        publishVaultMapSession(*m_state, *m_sessions, *url, m_state->vaultIndex());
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
    writeRuntimeStateFile(runtimeStateText(m_state->mainBoxFocusMode(),
        selected ? selected->displayID() : QString(), m_state->mainBoxFilterText()));
}

void Workbench::restoreFocus(const WorkbenchFocusSnapshot &snapshot)
{
    QTimer::singleShot(0, this, [this, snapshot] {
        // Restoring the control itself comes with the keyboard routing; until
        // then the captured mode is what comes back.
        if (snapshot.focusMode == MainBoxFocusMode::search)
            focusSearchField();
        else
            m_state->setMainBoxFocusMode(snapshot.focusMode);
    });
}

void Workbench::cancelObservedVaultRefresh()
{
    m_observedRefresh.reset();
    // A no-op unless the cancelled refresh still owns the generation.
    if (m_observedRequestID)
        m_refreshIndicator->finish(*std::exchange(m_observedRequestID, std::nullopt));
}

void Workbench::scheduleObservedVaultRefresh(const QString &vaultURL, const std::optional<QSet<QString>> &)
{
    // Reads the whole vault again once the hold-back after the workbench's
    // own last write has passed, then applies it without touching focus.
    cancelObservedVaultRefresh();
    const QUuid requestID = m_state->beginReloadRequest();
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_state->lastEditorMutationAt();
    const qint64 delay = elapsed >= 0 && elapsed < ownEditHoldBackMilliseconds ? ownEditHoldBackMilliseconds - elapsed : 0;
    const std::optional<CardFieldItem::ID> selection = m_state->selectedCardFieldItemID();
    const bool indexHeldCards = !holdsNoCard(m_state->vaultIndex());

    auto *pending = new QObject;
    m_observedRefresh.reset(pending);
    m_observedRequestID = requestID;
    QTimer::singleShot(delay, pending, [this, pending, requestID, vaultURL, selection, indexHeldCards] {
        m_refreshIndicator->start(requestID);
        runInBackground<LoadedVault>(
            pending,
            [vaultURL] {
                VaultProjectionSnapshot snapshot = loadVaultProjectionSnapshot(vaultURL);
                LoadedVault loaded{std::move(snapshot.status), std::move(snapshot.index), {}, {}, {}, {},
                    std::move(snapshot.loadError)};
                const PinnedItemLookup lookup = pinnedItemLookup(loaded.index);
                loaded.pinnedCardIDs = loadPinnedCardIDs(vaultURL, lookup);
                loaded.pinnedLiteratureNoteIDs = loadPinnedLiteratureNoteIDs(vaultURL, lookup);
                return loaded;
            },
            [this, requestID, vaultURL, selection, indexHeldCards](const LoadedVault &loaded) {
                m_observedRequestID.reset();
                if (!m_state->mayApplyResult(requestID, vaultURL))
                    return;
                m_refreshIndicator->finish(requestID);
                // A folder emptied for a moment (a sync replacing its files)
                // does not clear the workbench.
                if (indexHeldCards && holdsNoCard(loaded.index))
                    return;
                const std::optional<CardFieldItem::ID> resolved = resolvedSelection(selection, loaded.index);
                m_state->setVaultStatus(loaded.status);
                m_state->setVaultLoadError(loaded.loadError);
                m_state->setVaultIndex(loaded.index);
                m_state->setPinnedCardIDs(loaded.pinnedCardIDs);
                m_state->setPinnedLiteratureNoteIDs(loaded.pinnedLiteratureNoteIDs);
                m_state->setSelectedCardFieldItemID(resolved);
                if (resolved && resolved->kind == CardFieldItem::Kind::placed)
                    m_state->setSelectedPlacementAnchorID(resolved->id);
                m_sessions->setWritingAssemblyVault(vaultURL, loaded.index);
                publishVaultMapSession(*m_state, *m_sessions, vaultURL, loaded.index);
                m_sessions->setVaultMapPinnedCardIDs(loaded.pinnedCardIDs);
            },
            [this, requestID](const QString &description) {
                m_observedRequestID.reset();
                if (!m_state->isCurrentReloadRequest(requestID))
                    return;
                m_refreshIndicator->finish(requestID);
                m_state->reportCardError(tr("Could not refresh delivered vault changes: ") + description);
            });
    });
}

WorkbenchCommandSet Workbench::workbenchCommandSet()
{
    WorkbenchCommandSet set;
    set.focusMode = [this] { return currentFocusMode(); };
    set.restoreFocus = [this](const WorkbenchFocusSnapshot &snapshot) { restoreFocus(snapshot); };
    set.focusSearch = [this] { focusSearchField(); };
    return set;
}

} // namespace sarvinel
