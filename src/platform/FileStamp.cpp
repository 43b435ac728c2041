/*
 * Reads the stamp of a path with one lstat call, which supplies all five values; a failed call
 * gives nullopt.
 */
#include "platform/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace sarvinel {

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // 2 seconds and 5 nanoseconds become 2000000005.
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
        nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

} // namespace sarvinel
