#pragma once

#include "platform/InotifyFolderWatcher.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

// Watches the open vault folder for changes made by other programs (a second
// editor, a synchronisation service, a file manager) and hands them to the
// workbench in batches: the standardised paths of the items that changed,
// appeared, were deleted or renamed (old and new path), collected off the
// main thread and delivered on it once no change has come for a quiet period
// (0.7 seconds).
//
// A batch is either a non-empty set of paths or nothing. Nothing means the
// vault folder changed but no item in it is known (the folder itself was
// changed or removed, or events were lost): the receiver reloads the whole
// vault.
//
// Temporary files of atomic saves (a new name that is gone again when the
// batch is delivered) are left out. If a batch consisted only of such files,
// no delivery is made.
//
// Lives on the main thread; start, stop and the handler run there.
class VaultChangeMonitor : public QObject {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const std::optional<QSet<QString>> &changedURLs)>;

    static constexpr int quietPeriodMilliseconds = 700;

    explicit VaultChangeMonitor(QObject *parent = nullptr);
    // With watcher options (tests use them to meet a watch limit).
    explicit VaultChangeMonitor(InotifyFolderWatcher::Options options, QObject *parent = nullptr);
    // With another quiet period (tests use a short one, so that they do not
    // wait for real-time deliveries).
    explicit VaultChangeMonitor(std::chrono::milliseconds quietPeriod,
        InotifyFolderWatcher::Options options = InotifyFolderWatcher::Options(), QObject *parent = nullptr);
    ~VaultChangeMonitor() override;

    // Stops any running watch (its collected changes are dropped), then
    // watches `vaultURL` and every folder below it. The watch covers the
    // folder once watchStatusChanged reports it as watching.
    void start(const QString &vaultURL, ChangeHandler onChange);
    // Drops collected changes and any pending delivery, ends the watch and
    // forgets the handler. Safe to call when already stopped.
    void stop();

    // The watched folder as given to start; absent while stopped.
    std::optional<QString> presentedItemURL() const { return m_presentedItemURL; }
    // How completely the current watch covers the vault.
    FolderWatchStatus watchStatus() const { return m_watchStatus; }

    // Records one change and restarts the quiet period: the item's path,
    // or none when the vault folder itself changed. Safe from any thread.
    void recordChange(const std::optional<QString> &url);

signals:
    // The watch of the vault began, or how completely it covers the vault
    // changed. A status with a problem carries a sentence for the user (for
    // instance when the system's limit on watched folders is reached).
    void watchStatusChanged(const sarvinel::FolderWatchStatus &status);

private:
    void recordBatch(quint64 generation, const FolderChangeBatch &batch);
    void restartQuietPeriod(quint64 generation);
    void applyWatchStatus(quint64 generation, const FolderWatchStatus &status);
    void deliverPendingChanges();

    const InotifyFolderWatcher::Options m_watcherOptions;
    QTimer m_delivery;
    std::optional<QString> m_presentedItemURL;
    ChangeHandler m_onChange;
    std::unique_ptr<InotifyFolderWatcher> m_watcher;
    FolderWatchStatus m_watchStatus;

    // Shared between the watcher's thread and the main thread.
    mutable QMutex m_mutex;
    quint64 m_generation = 0;               // raised by every stop; late news of an older watch is dropped
    QHash<QString, bool> m_pendingChangedURLs; // path → it was new when seen (a possible temporary file)
    bool m_pendingLostTrack = false;
};

} // namespace sarvinel
