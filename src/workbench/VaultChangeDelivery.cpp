#include "workbench/VaultChangeDelivery.h"

#include "platform/BackgroundWork.h"
#include "workbench/CardMutationQueue.h"
#include "workbench/CommandFrame.h"
#include "workbench/RefreshIndicator.h"
#include "workbench/SelectionResolution.h"
#include "workbench/VaultLoading.h"
#include "workbench/VaultRefresh.h"
#include "workbench/WorkbenchSessions.h"
#include "workbench/WorkbenchState.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

namespace sarvinel {

VaultChangeDelivery::VaultChangeDelivery(WorkbenchState &state, WorkbenchSessions &sessions,
    RefreshIndicator &indicator, PendingIndexChanges &pendingChanges, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_sessions(sessions)
    , m_indicator(indicator)
    , m_pendingChanges(pendingChanges)
{
}

VaultChangeDelivery::~VaultChangeDelivery() = default;

qint64 VaultChangeDelivery::holdBackDelay(qint64 lastEdit, qint64 now)
{
    if (lastEdit > now)
        return holdBackMilliseconds;
    // The difference of two signed values can overflow (a window that never
    // edited stamps the distant past), and a signed overflow is undefined:
    // an optimising compiler drops a check for a negative result and the
    // delay comes out vast. The unsigned difference wraps as defined and,
    // as `lastEdit <= now`, is the true distance.
    const quint64 elapsed = quint64(now) - quint64(lastEdit);
    return elapsed >= quint64(holdBackMilliseconds) ? 0 : holdBackMilliseconds - qint64(elapsed);
}

void VaultChangeDelivery::cancel()
{
    m_pending.reset();
    // A no-op unless the cancelled refresh still owns the generation.
    if (m_pendingRequestID)
        m_indicator.finish(*std::exchange(m_pendingRequestID, std::nullopt));
}

void VaultChangeDelivery::finishPending()
{
    // Called from a signal of one of its children: deleted on a later turn.
    m_pendingRequestID.reset();
    if (m_pending)
        m_pending.release()->deleteLater();
}

void VaultChangeDelivery::schedule(const QString &vaultURL, const std::optional<QSet<QString>> &changedURLs)
{
    cancel();
    // Owed until a refresh that re-read them is applied, also when this one
    // is cancelled by a newer report or a command.
    m_pendingChanges.addChanged(changedURLs);
    const qint64 delay = holdBackDelay(m_state.lastEditorMutationAt(), QDateTime::currentMSecsSinceEpoch());
    m_vaultURL = vaultURL;
    m_waitedOut = false;

    auto *pending = new QObject;
    m_pending.reset(pending);
    auto *timer = new QTimer(pending);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, pending, [this] {
        m_waitedOut = true;
        if (!isOwnWorkInFlight())
            start();
    });
    timer->start(int(delay));
}

void VaultChangeDelivery::followCommandRefreshesOf(CommandFrame &frame)
{
    m_commandFrame = &frame;
    connect(&frame, &CommandFrame::refreshesSettled, this, &VaultChangeDelivery::ownWorkSettled);
}

void VaultChangeDelivery::followCardSavesOf(CardMutationQueue &queue)
{
    m_cardSaves = &queue;
    connect(&queue, &CardMutationQueue::settled, this, &VaultChangeDelivery::ownWorkSettled);
}

bool VaultChangeDelivery::isOwnWorkInFlight() const
{
    return (m_commandFrame && m_commandFrame->isRefreshing()) || (m_cardSaves && m_cardSaves->isBusy());
}

void VaultChangeDelivery::ownWorkSettled()
{
    if (!m_pending || m_pendingRequestID)
        return;
    if (m_waitedOut && !isOwnWorkInFlight())
        start();
}

void VaultChangeDelivery::start()
{
    // The request is taken only now: a report that arrives while a
    // command's own refresh runs (the echo of the command's write) must not
    // make that refresh stale, or its result and selection would be lost.
    const QUuid requestID = m_state.beginReloadRequest();
    m_pendingRequestID = requestID;
    refresh(requestID, m_vaultURL);
}

void VaultChangeDelivery::refresh(const QUuid &requestID, const QString &vaultURL)
{
    m_indicator.start(requestID);
    // The index as it stands after the wait: saves patched in meanwhile stay.
    const VaultIndex index = m_state.vaultIndex();
    const VaultStatus status = m_state.vaultStatus();
    const bool indexHeldCards = !holdsNoCard(index);
    const PendingIndexChanges::Refresh owed = m_pendingChanges.beginRefresh();

    runInBackground<LoadedVault>(
        m_pending.get(),
        [changed = owed.changedURLs, filesAsSaved = owed.filesAsSaved, index, vaultURL, status] {
            const std::optional<QSet<QString>> toRead
                = changed ? std::optional(withoutFilesAsSaved(*changed, filesAsSaved)) : std::nullopt;
            return refreshVaultSnapshot(toRead, index, vaultURL, status);
        },
        [this, requestID, vaultURL, indexHeldCards, owed](LoadedVault loaded) {
            finishPending();
            if (!m_state.mayApplyResult(requestID, vaultURL))
                return;
            m_indicator.finish(requestID);
            if (indexHeldCards && holdsNoCard(loaded.index))
                return;
            loaded.index = m_pendingChanges.finishRefresh(owed, std::move(loaded.index));
            // The item selected now, not when the report came: the user
            // goes on choosing rows (and typing into the chosen card) while
            // the report waits out the hold-back and its refresh, and a
            // command's refresh may have selected the card it made.
            const std::optional<CardFieldItem::ID> selected = m_state.selectedCardFieldItemID();
            std::optional<CardFieldItem::ID> resolved = resolvedSelection(selected, loaded.index);
            const std::optional<CardFieldItem::ID> renamedTo
                = resolved ? std::nullopt : renamedSelection(loaded.index);
            if (renamedTo)
                resolved = renamedTo;
            m_state.setVaultStatus(loaded.status);
            m_state.setVaultIndex(loaded.index);
            m_state.setPinnedCardIDs(loaded.pinnedCardIDs);
            m_state.setPinnedLiteratureNoteIDs(loaded.pinnedLiteratureNoteIDs);
            if (renamedTo && renamedTo->kind == CardFieldItem::Kind::placed)
                emit selectedPlacedCardRenamed(selected->id, renamedTo->id);
            m_state.setSelectedCardFieldItemID(resolved);
            if (resolved && resolved->kind == CardFieldItem::Kind::placed)
                m_state.setSelectedPlacementAnchorID(resolved->id);
            m_sessions.setWritingAssemblyVault(vaultURL, loaded.index, m_state.vaultLoadError());
            publishVaultMapSession(m_state, m_sessions, vaultURL, loaded.index);
            m_sessions.setVaultMapPinnedCardIDs(m_state.pinnedCardIDs());
        },
        [this, requestID](const QString &description) {
            finishPending();
            if (!m_state.isCurrentReloadRequest(requestID))
                return;
            m_indicator.finish(requestID);
            m_state.reportCardError(tr("Could not refresh delivered vault changes: ") + description);
        });
}

std::optional<CardFieldItem::ID> VaultChangeDelivery::renamedSelection(const VaultIndex &index) const
{
    const std::optional<CardFieldItem::ID> selected = m_state.selectedCardFieldItemID();
    if (!selected)
        return std::nullopt;
    // A file still there is another card now, or no card: the selection is
    // not moved to a twin of it.
    if (QFileInfo::exists(selected->id))
        return std::nullopt;
    return renamedItemID(*selected, m_state.vaultIndex(), index);
}

} // namespace sarvinel
