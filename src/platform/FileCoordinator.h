#pragma once

#include "platform/FileError.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sarvinel {

// One item of a coordination: a file or folder to read or to write. A claim
// on a folder covers everything inside it.
struct FileClaim {
    QString path;
    bool writing = false;
    // The writing option's raw value (1 deleting, 2 moving, 4 merging,
    // 8 replacing); 0 for reading. Recorded and reported, no further effect.
    int option = 0;

    bool operator==(const FileClaim &) const = default;
};

// The process-wide coordinator behind every coordinated read and write of
// vault files. Readers of an item share it, a writer has it alone, and a
// claim conflicts with claims on the same item, on a folder above it and on
// items inside it. Claims are keyed by canonical path, so two spellings of
// one file, or a file reached through a link, exclude each other.
//
// Claims held by the calling thread never block it: a writer that reads the
// file it is writing, or a vault load that reads single files inside its
// read of the vault folder, goes on at once. All items of one request are
// granted together, so multi-item requests need no lock order.
//
// Other processes are not coordinated; atomic writes keep them from seeing
// partial files.
class FileCoordinator {
public:
    static FileCoordinator &shared();
    // The coordinator that the coordinated reads and writes of the calling
    // thread go through: the shared one, unless a ScopedFileCoordinator
    // stands in for it on this thread.
    static FileCoordinator &current();

    FileCoordinator() = default;
    FileCoordinator(const FileCoordinator &) = delete;
    FileCoordinator &operator=(const FileCoordinator &) = delete;
    virtual ~FileCoordinator() = default;

    // Blocks until every claim can be granted, runs access on this thread,
    // releases the claims and tells the observers of the written items.
    // Returns the coordinator's own error instead when it could not
    // coordinate (access has then not been called). access must not throw.
    virtual std::optional<FileError> coordinate(const QList<FileClaim> &claims, const std::function<void()> &access);

    // An accessor whose work changes the disk in more than one step calls
    // this on the current coordinator between two of them, where the disk
    // holds a state that a crash could leave behind. The shared coordinator
    // does nothing; a test's coordinator may throw here to end the access
    // as a crash would, so that the state can be checked.
    virtual void betweenSteps() {}

    // Observers are told, on the writing thread and after the claims were
    // released, of the items of every finished write coordination.
    using Observer = std::function<void(const QList<FileClaim> &written)>;
    int addObserver(Observer observer);
    void removeObserver(int id);

    // The key a path is coordinated under: the canonical path of its nearest
    // existing ancestor followed by the rest of the path.
    static QString canonicalKey(const QString &path);

private:
    struct ActiveClaim {
        QString key;
        bool writing;
        std::thread::id owner;
    };

    bool conflicts(const QList<ActiveClaim> &requested) const;

    std::mutex m_mutex;
    std::condition_variable m_released;
    QList<ActiveClaim> m_active;

    std::mutex m_observerMutex;
    QList<std::pair<int, Observer>> m_observers;
    int m_nextObserverID = 1;
};

// Puts another coordinator in the place of the current one for the calling
// thread while it lives, for instance one that wraps the shared coordinator
// to make a caller's error handling visible. Scopes nest.
class ScopedFileCoordinator {
public:
    explicit ScopedFileCoordinator(FileCoordinator &coordinator);
    ~ScopedFileCoordinator();
    ScopedFileCoordinator(const ScopedFileCoordinator &) = delete;
    ScopedFileCoordinator &operator=(const ScopedFileCoordinator &) = delete;

private:
    FileCoordinator *m_previous;
};

} // namespace sarvinel
