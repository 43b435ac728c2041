#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace sarvinel {

// One state of a file: which file it is (device and inode), its size, and
// the times of its last write and of its last change of any kind, to the
// nanosecond. The system sets the change time at every write, rename and
// change of rights, and no program can set it back, so two equal stamps
// taken at different moments mean the file was not touched in between,
// even by a program that copies a file's modification time along.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedNanoseconds = 0;

    // The stamp of the file at `path` itself (a symbolic link is not
    // followed), or none when it cannot be read.
    static std::optional<FileStamp> of(const QString &path);

    bool operator==(const FileStamp &) const = default;
};

} // namespace sarvinel
