/*
 * Walks a folder with the C directory calls and keeps the entries whose raw name bytes
 * decodeStrictUTF8 rejects.
 */
#include "platform/UndecodableNames.h"

#include "platform/Utf8File.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace sarvinel {

QList<UndecodableEntry> undecodableEntries(const QString &folder)
{
    QList<UndecodableEntry> entries;
    DIR *directory = opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return entries;
    while (const dirent *entry = readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (decodeStrictUTF8(name))
            continue;
        struct stat status {};
        // Asked without following links, so a link is classed as itself; when the query fails the
        // entry is still listed, with both flags false.
        const bool known = fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0;
        entries.append(UndecodableEntry{QString::fromUtf8(name), known && S_ISREG(status.st_mode),
                                        known && S_ISDIR(status.st_mode)});
    }
    closedir(directory);
    return entries;
}

} // namespace sarvinel
