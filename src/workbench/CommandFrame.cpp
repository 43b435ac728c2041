#include "workbench/CommandFrame.h"

#include "workbench/RefreshIndicator.h"
#include "workbench/VaultLoading.h"
#include "workbench/VaultRefresh.h"
#include "workbench/WorkbenchSessions.h"
#include "workbench/WorkbenchState.h"

#include <QDateTime>

namespace sarvinel {

CommandFrame::CommandFrame(WorkbenchState &state, WorkbenchSessions &sessions, RefreshIndicator &indicator,
    PendingIndexChanges &pendingChanges, std::function<void()> cancelObservedRefresh, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_sessions(sessions)
    , m_indicator(indicator)
    , m_pendingChanges(pendingChanges)
    , m_cancelObservedRefresh(std::move(cancelObservedRefresh))
{
}

CommandFrame::~CommandFrame()
{
    // A started command finishes its file work; only its report is lost.
    m_openVaultLane.waitForDone();
}

std::optional<QString> CommandFrame::currentVaultURL() const
{
    return m_state.vaultStatus().url;
}

std::optional<QString> CommandFrame::requireOpenVault(const QString &message)
{
    const std::optional<QString> url = currentVaultURL();
    if (!url)
        failPrecondition(message);
    return url;
}

void CommandFrame::failPrecondition(const QString &message)
{
    reportFailure(message);
}

void CommandFrame::reportFailure(const QString &message, const QString &title)
{
    if (title.isEmpty())
        m_state.reportCardError(message);
    else
        m_state.setCardError(CardOperationError::make(title, message));
}

void CommandFrame::insertWrittenCard(const ZettelCard &card)
{
    m_state.setVaultIndex(m_state.vaultIndex().insertPlacedCard(card));
    m_pendingChanges.recordNewCard(card);
}

// Counts a refresh as landed when its result handler ends, after its
// apply action: a delivered refresh waiting for it then starts from the
// state the command left.
class CommandFrame::RefreshLanded {
public:
    explicit RefreshLanded(CommandFrame &frame)
        : m_frame(frame)
    {
    }
    ~RefreshLanded()
    {
        if (--m_frame.m_refreshesInFlight == 0)
            emit m_frame.refreshesSettled();
    }

private:
    CommandFrame &m_frame;
};

void CommandFrame::refreshAfterCardMutation(const QSet<QString> &changedURLs, const std::optional<QString> &vaultURL,
    const std::optional<CardFieldItem::ID> &selection, const std::function<void(const VaultIndex &)> &apply)
{
    if (!vaultURL)
        return;
    if (m_cancelObservedRefresh)
        m_cancelObservedRefresh();
    const QUuid requestID = m_state.beginReloadRequest();
    m_indicator.start(requestID);
    m_state.setLastEditorMutationAt(QDateTime::currentMSecsSinceEpoch());
    // Owed until a refresh that re-read them is applied, also when this
    // one is superseded.
    m_pendingChanges.addChanged(changedURLs);

    // The index and status as they stand now, not when the command began.
    const PendingIndexChanges::Refresh refresh = m_pendingChanges.beginRefresh();
    const VaultIndex index = m_state.vaultIndex();
    const VaultStatus status = m_state.vaultStatus();
    const QString folder = *vaultURL;
    ++m_refreshesInFlight;
    runInBackground<LoadedVault>(
        this,
        [changed = refresh.changedURLs, index, folder, status] {
            return refreshVaultSnapshot(changed, index, folder, status);
        },
        [this, requestID, folder, selection, apply, refresh](LoadedVault loaded) {
            const RefreshLanded landed(*this);
            if (!m_state.mayApplyResult(requestID, folder))
                return;
            m_indicator.finish(requestID);
            loaded.index = m_pendingChanges.finishRefresh(refresh, std::move(loaded.index));
            loaded.selectedID = selection;
            applyLoadedVault(m_state, m_sessions, loaded, folder);
            if (apply)
                apply(loaded.index);
        },
        [this, requestID, folder](const QString &description) {
            const RefreshLanded landed(*this);
            // The refresh absorbs file errors; this is a fault of the program.
            if (!m_state.mayApplyResult(requestID, folder))
                return;
            m_indicator.finish(requestID);
            m_state.reportCardError(description);
        });
}

} // namespace sarvinel
