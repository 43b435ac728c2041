/*
 * Grants threads of this process shared or exclusive claims on paths. A request is turned into
 * canonical keys, waits until no other thread's claim conflicts, is recorded, runs its access, and
 * is then released before observers hear of the written items. The active claims are guarded by
 * one mutex and the observers by another, and neither is held while foreign code runs. Which
 * coordinator a caller reaches is a per-thread choice that a scope object can override.
 */
#include "platform/FileCoordinator.h"

#include "platform/OneLineText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sarvinel {

namespace {

// The coordinator standing in for the shared one on this thread, if any.
thread_local FileCoordinator *t_currentCoordinator = nullptr;

// Whether one key is the other or lies inside it.
bool overlaps(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString &shorter = a.size() < b.size() ? a : b;
    const QString &longer = a.size() < b.size() ? b : a;
    // The root already ends in a slash, so the separator test below would fail for it.
    if (shorter == QLatin1String("/"))
        return true;
    // The separator must follow the prefix: "/a/b" overlaps "/a/b/c" but not "/a/bc".
    return longer.startsWith(shorter) && longer.at(shorter.size()) == u'/';
}

FileError invalidPathError(const QString &path, bool writing)
{
    const QString description
        = QCoreApplication::translate("FileCoordinator", "The file name \u201C%1\u201D is invalid.")
              .arg(oneLineText(path));
    return FileError(writing ? FileError::Code::fileWriteInvalidFileName : FileError::Code::fileReadInvalidFileName,
                     description, path);
}

} // namespace

FileCoordinator &FileCoordinator::current()
{
    return t_currentCoordinator ? *t_currentCoordinator : shared();
}

FileCoordinator &FileCoordinator::shared()
{
    static FileCoordinator coordinator;
    return coordinator;
}

QString FileCoordinator::canonicalKey(const QString &path)
{
    // Walks up until something exists, collecting the missing names. If "/v" links to "/w" and
    // "/v/new/a.md" does not exist yet, the key is "/w/new/a.md", so a file about to be created
    // already has its key.
    QString probe = QDir::cleanPath(path);
    QStringList rest;
    while (true) {
        const QString canonical = QFileInfo(probe).canonicalFilePath();
        if (!canonical.isEmpty()) {
            rest.prepend(canonical);
            return QDir::cleanPath(rest.join(u'/'));
        }
        const qsizetype slash = probe.lastIndexOf(u'/');
        if (probe == QLatin1String("/") || slash < 0)
            return QDir::cleanPath(path); // not even the root exists
        rest.prepend(probe.mid(slash + 1));
        probe = slash == 0 ? QStringLiteral("/") : probe.left(slash);
    }
}

bool FileCoordinator::conflicts(const QList<ActiveClaim> &requested) const
{
    const std::thread::id me = std::this_thread::get_id();
    for (const ActiveClaim &held : m_active) {
        // A thread is never blocked by its own claims; otherwise a nested coordination would wait
        // for itself forever.
        if (held.owner == me)
            continue;
        for (const ActiveClaim &wanted : requested) {
            if ((held.writing || wanted.writing) && overlaps(held.key, wanted.key))
                return true;
        }
    }
    return false;
}

std::optional<FileError> FileCoordinator::coordinate(const QList<FileClaim> &claims,
                                                     const std::function<void()> &access)
{
    bool anyWriting = false;
    QList<ActiveClaim> requested;
    requested.reserve(claims.size());
    for (const FileClaim &claim : claims) {
        anyWriting = anyWriting || claim.writing;
        // Returns before anything is claimed, so there is nothing to release.
        if (claim.path.isEmpty() || QDir::isRelativePath(claim.path))
            return invalidPathError(claim.path, claim.writing);
        // Worked out before the mutex is taken, so slow file system lookups do not hold up other
        // threads.
        requested.append({canonicalKey(claim.path), claim.writing, std::this_thread::get_id()});
    }
    {
        std::unique_lock lock(m_mutex);
        // The wait gives up the mutex while it sleeps and tests again after each wake-up. Test and
        // append happen under the same lock, so no other request can slip in between.
        m_released.wait(lock, [&] { return !conflicts(requested); });
        m_active.append(requested);
    }

    struct Release {
        FileCoordinator *coordinator;
        const QList<ActiveClaim> &claims;
        ~Release()
        {
            {
                std::lock_guard lock(coordinator->m_mutex);
                for (const ActiveClaim &claim : claims) {
                    for (qsizetype i = coordinator->m_active.size() - 1; i >= 0; --i) {
                        const ActiveClaim &held = coordinator->m_active.at(i);
                        // Matches the stored key rather than a fresh one, because the access may
                        // have moved or deleted the item. One entry goes per claim, so an equal
                        // claim of an outer coordination on this thread stays held.
                        if (held.key == claim.key && held.writing == claim.writing && held.owner == claim.owner) {
                            coordinator->m_active.removeAt(i);
                            break;
                        }
                    }
                }
            }
            // Wakes every waiter, since they may want different paths and a single one woken could
            // still be blocked.
            coordinator->m_released.notify_all();
        }
    };

    {
        // The inner block ends the claims before the observers run, and also if access throws.
        Release release{this, requested};
        access();
    }

    if (anyWriting) {
        QList<FileClaim> written;
        for (const FileClaim &claim : claims) {
            if (claim.writing)
                written.append(claim);
        }
        // Called from a copy, without the mutex, so an observer may add or remove observers. One
        // removed in the meantime can still get this last call.
        QList<Observer> observers;
        {
            std::lock_guard lock(m_observerMutex);
            for (const auto &entry : std::as_const(m_observers))
                observers.append(entry.second);
        }
        for (const Observer &observer : std::as_const(observers))
            observer(written);
    }

    // Says that access ran, not that its work succeeded.
    return std::nullopt;
}

int FileCoordinator::addObserver(Observer observer)
{
    std::lock_guard lock(m_observerMutex);
    const int id = m_nextObserverID++;
    m_observers.append({id, std::move(observer)});
    return id;
}

void FileCoordinator::removeObserver(int id)
{
    std::lock_guard lock(m_observerMutex);
    m_observers.removeIf([id](const auto &entry) { return entry.first == id; });
}

// Keeps a plain pointer, so the coordinator must outlive the scope.
ScopedFileCoordinator::ScopedFileCoordinator(FileCoordinator &coordinator)
    : m_previous(t_currentCoordinator)
{
    t_currentCoordinator = &coordinator;
}

ScopedFileCoordinator::~ScopedFileCoordinator()
{
    // Scopes must end in reverse order on the thread that made them, or an older coordinator would
    // be put back.
    t_currentCoordinator = m_previous;
}

} // namespace sarvinel
