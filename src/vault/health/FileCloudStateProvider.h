#pragma once

#include "vault/health/VaultFolderWalk.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel {

// What the synchronization check asks of one file: whether it is an
// ordinary file and how a synchronization service sees it. A value that
// the service does not give stays absent.
struct FileCloudState {
    enum class DownloadingStatus { notDownloaded, downloaded, current };

    std::optional<bool> isRegularFile;
    std::optional<bool> isUbiquitous;
    std::optional<DownloadingStatus> downloadingStatus;
    std::optional<bool> isDownloading;
    // A description of the last failed download or upload, absent when none failed.
    std::optional<QString> downloadingError;
    std::optional<QString> uploadingError;

    bool operator==(const FileCloudState &) const = default;
};

// The synchronization state of the files of one walk of a vault. One
// provider serves one check run and may keep what it learnt for the rest of
// the run.
class FileCloudStateProvider {
public:
    virtual ~FileCloudStateProvider() = default;

    // The state of an entry of the walk; nothing when it cannot be read.
    virtual std::optional<FileCloudState> state(const VaultWalkEntry &entry) = 0;
    // The versions of the walk's file at `path` that wait for someone to
    // choose between them: a list, possibly empty, or nothing when that
    // cannot be told.
    virtual std::optional<QStringList> unresolvedConflictVersions(const QString &path) = 0;
};

// The provider for local folders. No file is a cloud placeholder or has a
// transfer error here. The unresolved versions of a file are the conflict
// copies that file-synchronization tools leave beside it:
// "notes.sync-conflict-20240105-093000-ABCDEF1.md" and
// "notes (conflicted copy 2024-01-05 093000).md" or
// "notes (Alex's conflicted copy 2024-01-05).md" are versions of "notes.md".
// A conflict copy whose original is gone is its own unresolved version.
// Everything is told from the walk's listing: no file is asked again, and
// the copies are found once, when the provider is made. (A copy starts as
// its original does, so a visible file's copies are visible too, and so is
// the original of a visible copy: the walk's visible entries tell them all.)
class LocalFileCloudStateProvider final : public FileCloudStateProvider {
public:
    explicit LocalFileCloudStateProvider(const VaultFolderWalk &walk);

    std::optional<FileCloudState> state(const VaultWalkEntry &entry) override { return localState(entry); }
    std::optional<QStringList> unresolvedConflictVersions(const QString &path) override;

    // The state of a local entry as its listing tells it.
    static std::optional<FileCloudState> localState(const VaultWalkEntry &entry);

    // The name of the file a conflict copy belongs to; nothing when the
    // name is no conflict copy's.
    static std::optional<QString> conflictOriginalName(const QString &fileName);

private:
    // By path: the copies beside each original, the original of each copy,
    // and the originals that are there.
    QHash<QString, QStringList> m_copiesByOriginal;
    QHash<QString, QString> m_originalByCopy;
    QSet<QString> m_presentOriginals;
};

} // namespace sarvinel
