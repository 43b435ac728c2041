#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace sarvinel {

// One item that changed below the watched folder.
struct FolderChange {
    QString path; // absolute, cleaned, no trailing slash
    // The item was not among the folder's entries when the change came in
    // (a file that appeared). If it is gone again by the time the changes
    // are handed on, it was a temporary file of an atomic save and can be
    // dropped. A known item that is gone is a real deletion.
    bool wasUnknown = false;

    bool operator==(const FolderChange &) const = default;
};

// What one read of the kernel's event queue produced.
struct FolderChangeBatch {
    QList<FolderChange> changes;
    // The watched folder itself changed, was removed or moved away, with no
    // item below it named.
    bool folderChanged = false;
    // Events were lost (the kernel's queue overflowed): nothing short of a
    // full re-read of the folder tells what changed.
    bool lostTrack = false;

    bool isEmpty() const { return changes.isEmpty() && !folderChanged && !lostTrack; }
};

// How completely the tree is covered.
struct FolderWatchStatus {
    bool isWatching = false;    // the initial walk is done and events are being read
    int watchedFolderCount = 0;
    int unwatchedFolderCount = 0; // folders seen but not watched (limit, permissions)
    QString problem;              // a sentence for the user; empty when every folder is watched

    bool operator==(const FolderWatchStatus &) const = default;
};

// Watches a folder and every folder below it with Linux inotify, on a
// thread of its own: new folders are watched as they appear, folders that
// are removed or moved away are forgotten, and every event names the item
// it is about. A rename reports the old and the new path; a folder that
// appears or disappears as a whole (moved in or out) reports each item in it.
// Symbolic links are reported but never followed.
//
// Reads (opening, reading, closing without writing) are not reported, so a
// program that reads the whole tree after a change does not wake itself up.
//
// The callbacks run on the watcher's thread. Destruction stops the thread
// and waits for it; no callback runs after the destructor returns.
class InotifyFolderWatcher {
public:
    using ChangesCallback = std::function<void(const FolderChangeBatch &)>;
    using StatusCallback = std::function<void(const FolderWatchStatus &)>;

    struct Options {
        // At most this many folders are watched, as if the system's limit
        // were reached there (lets tests exercise the limit); 0: no cap of our own.
        int maximumWatchCount = 0;
    };

    InotifyFolderWatcher(const QString &folder, ChangesCallback onChanges, StatusCallback onStatus);
    InotifyFolderWatcher(const QString &folder, ChangesCallback onChanges, StatusCallback onStatus,
                         Options options);
    ~InotifyFolderWatcher();

    InotifyFolderWatcher(const InotifyFolderWatcher &) = delete;
    InotifyFolderWatcher &operator=(const InotifyFolderWatcher &) = delete;

    // The system's limit of watches per user, or 0 when it cannot be read.
    static int systemWatchLimit();

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace sarvinel
