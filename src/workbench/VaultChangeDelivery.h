#pragma once

#include "search/CardFieldItem.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

class CardMutationQueue;
class CommandFrame;
class PendingIndexChanges;
class VaultIndex;
class RefreshIndicator;
class WorkbenchSessions;
class WorkbenchState;

// Folds files changed behind the window's back into its index. Each report
// cancels the one before; the refresh waits until the window's own last
// write is 1.2 s old (so the echo of its own saves is not read back), until
// the card saves under way have landed (a save of a long card outlasts
// that wait on a busy machine: the refresh then parsed the card the save
// was reading back, beside it, and held twice the memory) and until the
// refreshes of the window's commands have landed, then takes a
// new request and patches the index as it stands at that moment for
// the reported files (a full load when none are named or the patch is not
// possible) and applies the result while it is the newest request for the
// same folder, without touching focus or the user's choice of item: the
// item selected when the result lands stays selected while it exists, and
// a selected card whose file another program renamed stays selected in its
// new file (a placed card as after a title save: see
// `selectedPlacedCardRenamed`). A
// result that would empty a non-empty index is dropped: a sync service
// that replaces every file for a moment does not clear the window.
class VaultChangeDelivery final : public QObject {
    Q_OBJECT

public:
    VaultChangeDelivery(WorkbenchState &state, WorkbenchSessions &sessions, RefreshIndicator &indicator,
        PendingIndexChanges &pendingChanges, QObject *parent = nullptr);
    ~VaultChangeDelivery() override;

    // The wait after the window's own last write.
    static constexpr qint64 holdBackMilliseconds = 1200;
    // How long a report at `now` waits after an own write at `lastEdit`
    // (both wall-clock milliseconds since the epoch).
    static qint64 holdBackDelay(qint64 lastEdit, qint64 now);

    // Files changed on disk (none: something changed, no file is known).
    void schedule(const QString &vaultURL, const std::optional<QSet<QString>> &changedURLs);
    // Drops a waiting or running refresh; its indicator is finished.
    void cancel();
    bool isPending() const { return m_pending != nullptr; }

    // A waiting refresh starts only once the refreshes of `frame`'s
    // commands have landed.
    void followCommandRefreshesOf(CommandFrame &frame);
    // A waiting refresh starts only once the saves queued on `queue` have
    // landed: the files they wrote are then known as saved, and not read
    // again.
    void followCardSavesOf(CardMutationQueue &queue);

signals:
    // The selected placed card's file was renamed by another program: it is
    // gone, and the applied index holds the card's uuid in `newID` alone.
    // Sent once the new index is in place, before the selection follows.
    void selectedPlacedCardRenamed(const QString &oldID, const QString &newID);

private:
    // A command's refresh or a card save is under way.
    bool isOwnWorkInFlight() const;
    void ownWorkSettled();
    // Takes the request and starts the refresh of the waiting report.
    void start();
    void finishPending();
    // The item the selected card became in `index` when another program
    // renamed its file; none while its old file is still there (see
    // renamedItemID).
    std::optional<CardFieldItem::ID> renamedSelection(const VaultIndex &index) const;
    // After the hold-back: re-reads every file owed.
    void refresh(const QUuid &requestID, const QString &vaultURL);

    WorkbenchState &m_state;
    WorkbenchSessions &m_sessions;
    RefreshIndicator &m_indicator;
    PendingIndexChanges &m_pendingChanges;
    // Owns the timer and the background watcher of the pending refresh;
    // deleting it is the cancellation.
    std::unique_ptr<QObject> m_pending;
    // Set once the refresh has started and owns the generation.
    std::optional<QUuid> m_pendingRequestID;
    // The waiting report: its folder and whether the hold-back is over.
    QString m_vaultURL;
    bool m_waitedOut = false;
    QPointer<CommandFrame> m_commandFrame;
    QPointer<CardMutationQueue> m_cardSaves;
};

} // namespace sarvinel
