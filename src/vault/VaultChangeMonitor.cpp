#include "vault/VaultChangeMonitor.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <sys/stat.h>

namespace sarvinel {

namespace {

bool entryExists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

VaultChangeMonitor::VaultChangeMonitor(QObject *parent)
    : VaultChangeMonitor(InotifyFolderWatcher::Options(), parent)
{
}

VaultChangeMonitor::VaultChangeMonitor(InotifyFolderWatcher::Options options, QObject *parent)
    : VaultChangeMonitor(std::chrono::milliseconds(quietPeriodMilliseconds), options, parent)
{
}

VaultChangeMonitor::VaultChangeMonitor(std::chrono::milliseconds quietPeriod, InotifyFolderWatcher::Options options,
    QObject *parent)
    : QObject(parent)
    , m_watcherOptions(options)
{
    m_delivery.setSingleShot(true);
    m_delivery.setTimerType(Qt::PreciseTimer);
    m_delivery.setInterval(quietPeriod);
    connect(&m_delivery, &QTimer::timeout, this, &VaultChangeMonitor::deliverPendingChanges);
}

VaultChangeMonitor::~VaultChangeMonitor()
{
    stop();
}

void VaultChangeMonitor::start(const QString &vaultURL, ChangeHandler onChange)
{
    stop();
    m_presentedItemURL = vaultURL;
    m_onChange = std::move(onChange);
    quint64 generation;
    {
        QMutexLocker lock(&m_mutex);
        generation = m_generation;
    }
    m_watcher = std::make_unique<InotifyFolderWatcher>(
        vaultURL, [this, generation](const FolderChangeBatch &batch) { recordBatch(generation, batch); },
        [this, generation](const FolderWatchStatus &status) {
            QMetaObject::invokeMethod(
                this, [this, generation, status] { applyWatchStatus(generation, status); }, Qt::QueuedConnection);
        },
        m_watcherOptions);
}

void VaultChangeMonitor::stop()
{
    // The watcher's thread has ended when this returns, so nothing of the
    // old watch is recorded after the pending state is cleared below.
    m_watcher.reset();
    {
        QMutexLocker lock(&m_mutex);
        ++m_generation;
        m_pendingChangedURLs.clear();
        m_pendingLostTrack = false;
    }
    m_delivery.stop();
    m_presentedItemURL.reset();
    m_onChange = nullptr;
    m_watchStatus = FolderWatchStatus();
}

void VaultChangeMonitor::recordChange(const std::optional<QString> &url)
{
    quint64 generation;
    {
        QMutexLocker lock(&m_mutex);
        if (url)
            m_pendingChangedURLs.insert(QDir::cleanPath(*url), false);
        generation = m_generation;
    }
    restartQuietPeriod(generation);
}

// Runs on the watcher's thread.
void VaultChangeMonitor::recordBatch(quint64 generation, const FolderChangeBatch &batch)
{
    {
        QMutexLocker lock(&m_mutex);
        if (generation != m_generation)
            return;
        for (const FolderChange &change : batch.changes) {
            // The first sighting since the last delivery decides whether the
            // item was new: a known file deleted and written again stays known.
            if (!m_pendingChangedURLs.contains(change.path))
                m_pendingChangedURLs.insert(change.path, change.wasUnknown);
        }
        // Lost events make the batch say "nothing known", so the receiver
        // reloads everything instead of refreshing only the items it heard of.
        if (batch.lostTrack)
            m_pendingLostTrack = true;
    }
    restartQuietPeriod(generation);
}

void VaultChangeMonitor::restartQuietPeriod(quint64 generation)
{
    if (QThread::currentThread() == thread()) {
        m_delivery.start();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            QMutexLocker lock(&m_mutex);
            const bool current = generation == m_generation;
            lock.unlock();
            if (current)
                m_delivery.start();
        },
        Qt::QueuedConnection);
}

void VaultChangeMonitor::applyWatchStatus(quint64 generation, const FolderWatchStatus &status)
{
    {
        QMutexLocker lock(&m_mutex);
        if (generation != m_generation)
            return;
    }
    m_watchStatus = status;
    emit watchStatusChanged(status);
}

void VaultChangeMonitor::deliverPendingChanges()
{
    QHash<QString, bool> taken;
    bool lostTrack;
    {
        QMutexLocker lock(&m_mutex);
        taken.swap(m_pendingChangedURLs);
        lostTrack = m_pendingLostTrack;
        m_pendingLostTrack = false;
    }

    std::optional<QSet<QString>> changedURLs;
    if (!lostTrack && !taken.isEmpty()) {
        QSet<QString> paths;
        paths.reserve(taken.size());
        for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
            if (it.value() && !entryExists(it.key()))
                continue; // appeared and vanished again: a temporary file
            paths.insert(it.key());
        }
        if (paths.isEmpty())
            return; // only temporary files came and went: nothing changed
        changedURLs = std::move(paths);
    }

    // A copy: the handler may restart or stop the monitor.
    const ChangeHandler handler = m_onChange;
    if (handler)
        handler(changedURLs);
}

} // namespace sarvinel
