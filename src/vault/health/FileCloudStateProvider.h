#pragma once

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

// The synchronization state of files. One provider serves one check run and
// may keep what it learnt about a folder for the rest of the run.
class FileCloudStateProvider {
public:
    virtual ~FileCloudStateProvider() = default;

    // The state of the file at path; nothing when it cannot be read.
    virtual std::optional<FileCloudState> state(const QString &path) = 0;
    // The versions of the file that wait for someone to choose between
    // them: a list, possibly empty, or nothing when that cannot be told.
    virtual std::optional<QStringList> unresolvedConflictVersions(const QString &path) = 0;
};

// The provider for local folders. No file is a cloud placeholder or has a
// transfer error here. The unresolved versions of a file are the conflict
// copies that file-synchronization tools leave beside it:
// "notes.sync-conflict-20240105-093000-ABCDEF1.md" and
// "notes (conflicted copy 2024-01-05 093000).md" or
// "notes (Alex's conflicted copy 2024-01-05).md" are versions of "notes.md".
// A conflict copy whose original is gone is its own unresolved version.
class LocalFileCloudStateProvider final : public FileCloudStateProvider {
public:
    std::optional<FileCloudState> state(const QString &path) override;
    std::optional<QStringList> unresolvedConflictVersions(const QString &path) override;

    // The name of the file a conflict copy belongs to; nothing when the
    // name is no conflict copy's.
    static std::optional<QString> conflictOriginalName(const QString &fileName);

private:
    struct FolderConflicts {
        QHash<QString, QStringList> copiesByOriginal;
        QHash<QString, QString> originalByCopy;
        QSet<QString> names;
    };
    const FolderConflicts &folderConflicts(const QString &folder);

    // One listing per folder and run: a folder of many cards is read once,
    // not once per file.
    QHash<QString, FolderConflicts> m_folders;
};

} // namespace sarvinel
