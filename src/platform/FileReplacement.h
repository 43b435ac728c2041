#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace sarvinel {

// What a replacement does with a symbolic link at its destination.
enum class LinkAtDestination {
    replace, // the link itself goes; what it points at is never touched
    refuse, // FileError, the link left as it was
};

// A new file put in place of whatever is at the destination in one rename,
// so that the earlier file stays whole until the new one is complete. The
// bytes go to an unnamed file in the destination's folder, which a process
// killed while writing leaves nowhere; only the last step names it. Where
// the file system has no unnamed files, a named one of the pattern that
// isAbandonedReplacementFile knows is written instead and removed after a
// failure.
//
// A regular file replaced keeps its permissions; a new file gets the
// process's default ones. Failures throw FileError naming the destination
// and the system's cause ("No space left on device"); the destination is
// then as it was. A folder at the destination is never replaced.
class FileReplacement final {
public:
    explicit FileReplacement(QString destination, LinkAtDestination link = LinkAtDestination::replace);
    // Without commit(), the destination stays as it was and nothing is left.
    ~FileReplacement();

    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    void write(QByteArrayView bytes);
    // Flushes the bytes to the disk (unless told the file is a scratch
    // copy nobody keeps across a power cut) and puts the file in place.
    enum class Durability { flushed, unflushed };
    void commit(Durability durability = Durability::flushed);

private:
    [[noreturn]] void fail(int errorNumber) const;
    void discard() noexcept;

    QString m_destination;
    LinkAtDestination m_link;
    int m_descriptor = -1;
    // Empty while the file has no name.
    QString m_temporaryName;
};

// Writes bytes to a new file that replaces the one at destination, as above.
void replaceFileWith(const QString &destination, QByteArrayView bytes,
                     LinkAtDestination link = LinkAtDestination::replace);

// Puts the finished file at source in place of the destination: renamed
// there when both are on one file system, else copied through a
// FileReplacement and then removed; flushed to the disk first unless told
// otherwise. Throws FileError; the destination is then as it was.
void moveFileReplacing(const QString &source, const QString &destination,
                       FileReplacement::Durability durability = FileReplacement::Durability::flushed);

// Copies the file at source to the destination through a FileReplacement,
// in chunks, so a large file is never held in memory whole. Throws FileError:
// "couldn’t be copied" (fileWriteUnknown) when the source cannot be
// read, else as a FileReplacement does; the destination is then as it was.
void copyFileReplacing(const QString &source, const QString &destination,
                       LinkAtDestination link = LinkAtDestination::refuse);

// True for a file a FileReplacement named in the folder of its destination
// and never got to put in place because its process ended: the name carries
// the process, which is gone.
bool isAbandonedReplacementFile(const QString &fileName);

// Removes the abandoned replacement files directly inside the folder (and
// in the folders below it, when asked). Failures are ignored.
enum class FolderDepth { folderOnly, folderAndBelow };
void removeAbandonedReplacementFiles(const QString &folder, FolderDepth depth = FolderDepth::folderOnly);

// True when no process with this id runs on this machine.
bool isProcessGone(qint64 processID);

} // namespace sarvinel
