/*
 * Lists a folder through the system's directory stream and hands each entry to a callback while
 * the stream is open. The kind comes from the listing, with a status call as the fallback.
 */
#include "platform/FolderEntries.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace sarvinel {

namespace {

FolderEntryKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FolderEntryKind::file;
    if (S_ISDIR(mode))
        return FolderEntryKind::folder;
    if (S_ISLNK(mode))
        return FolderEntryKind::symbolicLink;
    return FolderEntryKind::other;
}

// The kind the listing tells, asked of the system only where the listing
// does not say.
FolderEntryKind kindOf(DIR *directory, const dirent &entry)
{
    switch (entry.d_type) {
    case DT_REG: return FolderEntryKind::file;
    case DT_DIR: return FolderEntryKind::folder;
    case DT_LNK: return FolderEntryKind::symbolicLink;
    // Some file systems leave the type out. The status is asked relative to the open directory, so
    // the bare name is enough, and without following links, to match DT_LNK.
    case DT_UNKNOWN: {
        struct stat status {};
        if (fstatat(dirfd(directory), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return FolderEntryKind::other;
        return kindOfMode(status.st_mode);
    }
    default: return FolderEntryKind::other;
    }
}

} // namespace

bool forEachFolderEntry(const QString &folder,
    const std::function<void(QByteArrayView rawName, FolderEntryKind kind)> &visit)
{
    DIR *directory = opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return false;
    while (const dirent *entry = readdir(directory)) {
        // The view points into the entry, which the next readdir may overwrite, so visit must copy
        // a name it keeps.
        const QByteArrayView rawName(entry->d_name);
        if (rawName == "." || rawName == "..")
            continue;
        visit(rawName, kindOf(directory, *entry));
    }
    closedir(directory);
    return true;
}

} // namespace sarvinel
