#include "platform/InotifyFolderWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sarvinel {

namespace {

// Everything that changes an item; never IN_OPEN, IN_ACCESS or
// IN_CLOSE_NOWRITE, so reading the vault does not report changes.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB
    | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW
    | IN_EXCL_UNLINK;

QString childPath(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

bool isBelowOrSame(const QString &path, const QString &folder)
{
    return path == folder
        || (path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

} // namespace

class InotifyFolderWatcher::Worker {
public:
    Worker(const QString &folder, ChangesCallback onChanges, StatusCallback onStatus, Options options)
        : m_root(QDir::cleanPath(folder))
        , m_onChanges(std::move(onChanges))
        , m_onStatus(std::move(onStatus))
        , m_options(options)
    {
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0)
            m_startError = errno;
        m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        m_stopping = true;
        if (m_wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        }
        m_thread.join();
        if (m_inotify >= 0)
            ::close(m_inotify);
        if (m_wake >= 0)
            ::close(m_wake);
    }

private:
    struct Folder {
        int wd = -1;
        // The names of its entries as the system gives them, undecoded: the
        // watcher keeps one for every file of the vault for as long as it
        // runs, and the bytes take half the room of the decoded text.
        QSet<QByteArray> names;
    };

    void run()
    {
        if (m_inotify < 0 || m_wake < 0) {
            FolderWatchStatus status;
            status.problem = QCoreApplication::translate(
                "InotifyFolderWatcher", "Changes made to the vault by other programs cannot be watched: %1.")
                                 .arg(QString::fromLocal8Bit(std::strerror(m_startError ? m_startError : EMFILE)));
            m_onStatus(status);
            return;
        }
        watchTree(m_root, false);
        if (m_stopping)
            return;
        m_isWatching = true;
        publishStatus(true);

        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (!m_stopping) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[1].revents != 0 || m_stopping)
                break;
            if (fds[0].revents & POLLIN)
                readEvents();
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
                break;
        }
    }

    // Drains the queue, then hands on what it held as one batch.
    void readEvents()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR)
                    continue;
                break; // EAGAIN: drained
            }
            if (length == 0)
                break;
            for (ssize_t offset = 0; offset < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                handle(*event);
                offset += ssize_t(sizeof(inotify_event)) + event->len;
            }
            if (m_stopping)
                return;
        }
        if (m_needsResync) {
            m_needsResync = false;
            resync();
        }
        flush();
        publishStatus(false);
    }

    void handle(const inotify_event &event)
    {
        if (event.mask & IN_Q_OVERFLOW) {
            m_batch.lostTrack = true;
            m_needsResync = true;
            return;
        }
        const auto found = m_paths.constFind(event.wd);
        if (found == m_paths.cend())
            return; // a watch we already dropped
        const QString folder = *found;
        const bool isRoot = folder == m_root;

        if (event.mask & IN_IGNORED) {
            m_paths.remove(event.wd);
            const auto it = m_folders.find(folder);
            if (it != m_folders.end() && it->wd == event.wd)
                m_folders.erase(it);
            if (isRoot)
                m_batch.folderChanged = true;
            return;
        }

        if (event.len == 0 || event.name[0] == '\0') {
            // An event about a watched folder itself. Below the root its
            // parent reports the same change by name, so only the root counts.
            if (isRoot && (event.mask & (IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)))
                m_batch.folderChanged = true;
            return;
        }

        const auto watched = m_folders.find(folder);
        if (watched == m_folders.end())
            return;
        QSet<QByteArray> &names = watched->names; // not used after the tree changes below
        const QByteArray rawName(event.name);
        const QString path = childPath(folder, QFile::decodeName(rawName));
        const bool wasKnown = names.contains(rawName);
        const bool isFolder = (event.mask & IN_ISDIR) != 0;

        if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            names.insert(rawName);
            record(path, !wasKnown);
            if (isFolder)
                watchTree(path, true);
        } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
            names.remove(rawName);
            record(path, !wasKnown);
            if (isFolder)
                forgetTree(path, true);
        } else {
            record(path, !wasKnown);
        }
    }

    void record(const QString &path, bool wasUnknown)
    {
        if (m_batchIndex.contains(path))
            return; // the first sighting in a batch decides whether it was known
        m_batchIndex.insert(path);
        m_batch.changes.append(FolderChange{path, wasUnknown});
    }

    void flush()
    {
        if (m_batch.isEmpty())
            return;
        m_onChanges(m_batch);
        m_batch = FolderChangeBatch();
        m_batchIndex.clear();
    }

    // Watches `top` and every folder below it, breadth first so that with a
    // limit the folders nearest the root are the ones watched. With `report`,
    // each item found is reported as appeared: a folder moved or copied in
    // brings its files along without an event of their own.
    void watchTree(const QString &top, bool report)
    {
        QList<QString> queue{top};
        QSet<int> seenThisWalk;
        for (qsizetype next = 0; next < queue.size() && !m_stopping; ++next) {
            const QString folder = queue.at(next);
            if (m_folders.contains(folder))
                continue;
            const QByteArray encoded = QFile::encodeName(folder);
            int wd = -1;
            int error = 0;
            if (m_options.maximumWatchCount > 0 && m_folders.size() >= m_options.maximumWatchCount) {
                error = ENOSPC;
            } else {
                // The vault folder itself may be reached through a link;
                // links below it are never followed.
                const uint32_t mask = folder == m_root ? watchMask & ~uint32_t(IN_DONT_FOLLOW) : watchMask;
                wd = inotify_add_watch(m_inotify, encoded.constData(), mask);
                if (wd < 0)
                    error = errno;
            }
            if (wd < 0) {
                if (error == ENOENT || error == ENOTDIR)
                    continue; // gone already, or a link: nothing to watch
                m_unwatched.insert(folder);
                if (m_firstError == 0 || error == ENOSPC)
                    m_firstError = error;
            } else {
                if (seenThisWalk.contains(wd))
                    continue; // the same folder reached twice (a bind mount)
                seenThisWalk.insert(wd);
                const auto previous = m_paths.constFind(wd);
                if (previous != m_paths.cend() && *previous != folder)
                    m_folders.remove(*previous); // the folder moved under a watch we still held
                m_paths.insert(wd, folder);
                m_unwatched.remove(folder);
            }

            Folder entry;
            entry.wd = wd;
            if (DIR *dir = ::opendir(encoded.constData())) {
                while (const dirent *item = ::readdir(dir)) {
                    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
                        continue;
                    const QByteArray rawName(item->d_name);
                    const QString path = childPath(folder, QFile::decodeName(rawName));
                    bool isFolder = item->d_type == DT_DIR;
                    if (item->d_type == DT_UNKNOWN) {
                        struct stat info;
                        isFolder = ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
                    }
                    entry.names.insert(rawName);
                    if (report)
                        record(path, true);
                    if (isFolder)
                        queue.append(path);
                }
                ::closedir(dir);
            }
            if (wd >= 0)
                m_folders.insert(folder, std::move(entry));
        }
    }

    // Drops the watches of `top` and everything below it. With `report`,
    // every item they held is reported: a folder moved out of the tree takes
    // its files along without an event of their own.
    void forgetTree(const QString &top, bool report)
    {
        for (auto it = m_folders.begin(); it != m_folders.end();) {
            if (!isBelowOrSame(it.key(), top)) {
                ++it;
                continue;
            }
            if (report) {
                for (const QByteArray &name : std::as_const(it->names))
                    record(childPath(it.key(), QFile::decodeName(name)), false);
            }
            inotify_rm_watch(m_inotify, it->wd);
            m_paths.remove(it->wd);
            it = m_folders.erase(it);
        }
        for (auto it = m_unwatched.begin(); it != m_unwatched.end();) {
            if (isBelowOrSame(*it, top))
                it = m_unwatched.erase(it);
            else
                ++it;
        }
    }

    // After lost events the tree is walked afresh: folders made meanwhile
    // get their watches.
    void resync()
    {
        for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it)
            inotify_rm_watch(m_inotify, it->wd);
        m_folders.clear();
        m_paths.clear();
        m_unwatched.clear();
        m_firstError = 0;
        watchTree(m_root, false);
    }

    void publishStatus(bool always)
    {
        FolderWatchStatus status;
        status.isWatching = m_isWatching;
        status.watchedFolderCount = int(m_folders.size());
        status.unwatchedFolderCount = int(m_unwatched.size());
        if (!m_unwatched.isEmpty()) {
            const int total = status.watchedFolderCount + status.unwatchedFolderCount;
            if (m_firstError == ENOSPC) {
                const int limit = m_options.maximumWatchCount > 0 ? m_options.maximumWatchCount : systemWatchLimit();
                status.problem = QStringLiteral(
                    "Only %1 of the %2 folders in this vault are watched for changes: the system's limit on "
                    "watched folders (fs.inotify.max_user_watches, now %3) is reached. Changes made by other "
                    "programs in the other folders will not show until you reload the vault.")
                                     .arg(status.watchedFolderCount)
                                     .arg(total)
                                     .arg(limit);
            } else {
                status.problem = QStringLiteral(
                    "%1 of the %2 folders in this vault cannot be watched for changes (%3). Changes made by "
                    "other programs in them will not show until you reload the vault.")
                                     .arg(status.unwatchedFolderCount)
                                     .arg(total)
                                     .arg(QString::fromLocal8Bit(std::strerror(m_firstError)));
            }
        }
        const bool changed = status.isWatching != m_published.isWatching
            || status.unwatchedFolderCount != m_published.unwatchedFolderCount || status.problem != m_published.problem;
        if (!always && !changed)
            return;
        m_published = status;
        m_onStatus(status);
    }

    const QString m_root;
    const ChangesCallback m_onChanges;
    const StatusCallback m_onStatus;
    const Options m_options;
    int m_inotify = -1;
    int m_wake = -1;
    int m_startError = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;

    // Owned by the watcher thread.
    QHash<QString, Folder> m_folders; // by path
    QHash<int, QString> m_paths;      // watch → folder path
    QSet<QString> m_unwatched;
    int m_firstError = 0;
    bool m_isWatching = false;
    bool m_needsResync = false;
    FolderChangeBatch m_batch;
    QSet<QString> m_batchIndex;
    FolderWatchStatus m_published;
};

InotifyFolderWatcher::InotifyFolderWatcher(const QString &folder, ChangesCallback onChanges, StatusCallback onStatus)
    : InotifyFolderWatcher(folder, std::move(onChanges), std::move(onStatus), Options())
{
}

InotifyFolderWatcher::InotifyFolderWatcher(const QString &folder, ChangesCallback onChanges, StatusCallback onStatus,
                                           Options options)
    : m_worker(std::make_unique<Worker>(folder, std::move(onChanges), std::move(onStatus), options))
{
}

InotifyFolderWatcher::~InotifyFolderWatcher() = default;

int InotifyFolderWatcher::systemWatchLimit()
{
    QFile file(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toInt();
}

} // namespace sarvinel
