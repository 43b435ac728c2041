/*
 * Puts a finished file in place of another by writing it in the destination's folder and giving it
 * the destination's name last. A FileReplacement opens its descriptor in the constructor, takes
 * write() calls in order and ends with one commit(). A system call that fails on the way goes
 * through fail(), which cleans up before it throws. After commit() or fail() the descriptor is -1,
 * so an object serves for one file. The free functions run this sequence for bytes, moves and
 * copies, or remove named files left by processes that have ended.
 */
#include "platform/FileReplacement.h"

#include "platform/FileCoordinator.h"
#include "platform/FileError.h"
#include "platform/OneLineText.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sarvinel {

namespace {

// ".NAME.PID-XXXXXX.replacing": hidden, tied to its destination's name and
// to the process that wrote it, and unlike any name a person gives a file.
const QRegularExpression &replacementNamePattern()
{
    // For ".notes.txt.4711-aB3xY9.replacing" the capture is 4711: the greedy part takes the dots
    // inside the name.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.([0-9]+)-[A-Za-z0-9]{6}\\.replacing$"));
    return pattern;
}

QString replacementPathFor(const QString &destination)
{
    // sizeof counts the closing null as well, 63 in all, so bounded(62) yields 0 to 61 and never
    // picks the null.
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    const QFileInfo info(destination);
    // A shortened name keeps the whole within the longest name a folder
    // takes when the destination's own name is near it.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName().left(120) + QLatin1Char('.')
        + QString::number(::getpid()) + QLatin1Char('-') + suffix + QStringLiteral(".replacing");
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool isUnnamedFileUnsupported(int errorNumber)
{
    // EISDIR: a kernel that knows no O_TMPFILE takes it for O_DIRECTORY.
    return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

// The process's file creation mask, read without changing it (once: the
// program never changes it).
mode_t readUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is printed in octal: "0022" is read as 18, which is 022.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    // Used when the status cannot be opened or has no readable mask line.
    return 022;
}

mode_t currentUmask()
{
    static const mode_t mask = readUmask();
    return mask;
}

// The permission bits a new file at the destination gets: those of the
// regular file it replaces, else the process's defaults.
mode_t permissionsFor(const QString &destination)
{
    // lstat looks at a link itself, so a link at the destination yields the defaults and not the
    // permissions of its target.
    struct stat status {};
    if (::lstat(encoded(destination).constData(), &status) == 0 && S_ISREG(status.st_mode))
        return status.st_mode & 07777;
    // With a mask of 022 this gives 0644.
    return 0666 & ~currentUmask();
}

[[noreturn]] void throwSaveFailure(const QString &destination, const QString &detail)
{
    // A missing folder is reported as noSuchFile, so that callers can tell it from a failure
    // inside an existing folder.
    const QFileInfo info(destination);
    const FileError::Code code = info.absoluteDir().exists() ? FileError::Code::fileWriteUnknown
                                                             : FileError::Code::noSuchFile;
    throw FileError(code,
        QCoreApplication::translate("FileReplacement", "The file \u201C%1\u201D couldn\u2019t be saved. (%2)")
            .arg(oneLineText(info.fileName()), detail),
        destination, detail);
}

void refuseLink(const QString &destination)
{
    if (QFileInfo(destination).isSymLink()) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate(
                "FileReplacement", "The file \u201C%1\u201D is a symbolic link and was not written through.")
                .arg(oneLineText(QFileInfo(destination).fileName())),
            destination);
    }
}

} // namespace

FileReplacement::FileReplacement(QString destination, LinkAtDestination link)
    : m_destination(std::move(destination))
    , m_link(link)
{
    // Checked before anything is opened, and once more in commit(), since a link can appear while
    // the bytes are being written.
    if (m_link == LinkAtDestination::refuse)
        refuseLink(m_destination);
    const QByteArray folder = encoded(QFileInfo(m_destination).absolutePath());
    // The file is opened in the destination's own folder because neither linkat nor rename crosses
    // file systems. O_EXCL must stay out: combined with O_TMPFILE it would forbid naming the file
    // later.
    m_descriptor = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_descriptor >= 0)
        return;
    if (!isUnnamedFileUnsupported(errno))
        fail(errno);
    // O_EXCL makes an existing file an error instead of opening it, so a name already taken costs
    // one attempt and a new suffix is drawn. Any other error ends the loop at once.
    for (int attempt = 0; attempt < 16 && m_descriptor < 0; ++attempt) {
        const QString candidate = replacementPathFor(m_destination);
        m_descriptor = ::open(encoded(candidate).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (m_descriptor >= 0)
            m_temporaryName = candidate;
        else if (errno != EEXIST)
            fail(errno);
    }
    if (m_descriptor < 0)
        fail(EEXIST);
}

FileReplacement::~FileReplacement()
{
    discard();
}

void FileReplacement::write(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    // The system may take fewer bytes than offered: if 4 of 10 are written, data moves on by 4 and
    // 6 are left. An interrupted call wrote nothing and is repeated unchanged.
    while (left > 0) {
        const ssize_t written = ::write(m_descriptor, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        data += written;
        left -= written;
    }
}

void FileReplacement::commit(Durability durability)
{
    // The bytes must be on the disk before the file gets its name, or a power cut could leave the
    // name on incomplete content.
    if (durability == Durability::flushed && ::fdatasync(m_descriptor) != 0)
        fail(errno);
    // fchmod ignores the creation mask that already trimmed the mode given to open, so the
    // replaced file's permissions arrive complete.
    if (::fchmod(m_descriptor, permissionsFor(m_destination)) != 0)
        fail(errno);
    // Everything is written; the destination still holds the earlier file.
    FileCoordinator::current().betweenSteps();
    if (m_link == LinkAtDestination::refuse)
        refuseLink(m_destination);
    if (m_temporaryName.isEmpty()) {
        // An unnamed file has no path to link from, so its descriptor's entry in /proc stands in
        // for one; AT_SYMLINK_FOLLOW makes linkat take the file behind that entry.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_descriptor);
        // Nothing there: the file gets its final name in one step.
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(m_destination).constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            discard();
            return;
        }
        // linkat never overwrites, so EEXIST only means that the rename below is needed.
        if (errno != EEXIST)
            fail(errno);
        // Something there: a name beside it first, since only a rename
        // replaces. A kill before the rename leaves this name, which
        // isAbandonedReplacementFile recognises.
        const QString candidate = replacementPathFor(m_destination);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded(candidate).constData(), AT_SYMLINK_FOLLOW) != 0)
            fail(errno);
        // Set only once the link exists; from here discard() unlinks it if the rename fails.
        m_temporaryName = candidate;
    }
    if (::rename(encoded(m_temporaryName).constData(), encoded(m_destination).constData()) != 0)
        fail(errno);
    // The temporary name is gone after the rename, so it is cleared first and discard() only
    // closes the descriptor.
    m_temporaryName.clear();
    discard();
}

// Cleans up itself because the constructor calls it too, and an object whose constructor throws
// never gets its destructor run.
void FileReplacement::fail(int errorNumber) const
{
    const QString detail = qt_error_string(errorNumber);
    const_cast<FileReplacement *>(this)->discard();
    throwSaveFailure(m_destination, detail);
}

// Resets both fields, so a second call, such as the destructor's after commit(), does nothing.
void FileReplacement::discard() noexcept
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporaryName.isEmpty())
        ::unlink(encoded(m_temporaryName).constData());
    m_temporaryName.clear();
}

void replaceFileWith(const QString &destination, QByteArrayView bytes, LinkAtDestination link)
{
    FileReplacement replacement(destination, link);
    replacement.write(bytes);
    replacement.commit();
}

void moveFileReplacing(const QString &source, const QString &destination, FileReplacement::Durability durability)
{
    {
        // The finished file reaches the disk before it takes the name.
        const bool flushed = durability == FileReplacement::Durability::flushed;
        // Reading access is enough for fsync and fchmod.
        const int descriptor = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0 || (flushed && ::fsync(descriptor) != 0)
            || ::fchmod(descriptor, permissionsFor(destination)) != 0) {
            // Saved first, since close may overwrite errno.
            const int error = errno;
            if (descriptor >= 0)
                ::close(descriptor);
            throwSaveFailure(destination, qt_error_string(error));
        }
        ::close(descriptor);
    }
    FileCoordinator::current().betweenSteps();
    if (::rename(encoded(source).constData(), encoded(destination).constData()) == 0)
        return;
    // EXDEV alone leads on to the copy; for other errors copying is not tried.
    if (errno != EXDEV)
        throwSaveFailure(destination, qt_error_string(errno));

    // Another file system: copied in chunks, never whole in memory.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throwSaveFailure(destination, in.errorString());
    // Uses the default of replacing a link, which is also what the rename above does with one.
    FileReplacement replacement(destination);
    constexpr qint64 chunkSize = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(chunkSize);
        if (in.error() != QFileDevice::NoError)
            throwSaveFailure(destination, in.errorString());
        replacement.write(chunk);
    }
    replacement.commit(durability);
    // Reached only after commit() succeeded; an earlier throw leaves the source where it was.
    in.remove();
}

void copyFileReplacing(const QString &source, const QString &destination, LinkAtDestination link)
{
    const auto unreadable = [&](const QString &detail) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("FileReplacement", "The file \u201C%1\u201D couldn\u2019t be copied: %2")
                .arg(oneLineText(QFileInfo(source).fileName()), detail),
            destination);
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        unreadable(in.errorString());
    // Created after the source has opened, so an unreadable source never causes a new file. If
    // reading fails later, the destructor drops the partial copy.
    FileReplacement copy(destination, link);
    constexpr qint64 chunkSize = 1 << 16;
    while (true) {
        const QByteArray chunk = in.read(chunkSize);
        if (in.error() != QFileDevice::NoError)
            unreadable(in.errorString());
        // An empty chunk without an error is the end of the source.
        if (chunk.isEmpty())
            break;
        copy.write(chunk);
    }
    copy.commit();
}

bool isProcessGone(qint64 processID)
{
    // kill takes zero and negative numbers for process groups, so they are answered here and never
    // passed on.
    if (processID <= 0)
        return false;
    // No process can have an id beyond what the type holds.
    if (processID > std::numeric_limits<pid_t>::max())
        return true;
    // Signal 0 delivers nothing and only checks. EPERM means the process exists but belongs to
    // someone else, so ESRCH alone counts as gone.
    return ::kill(pid_t(processID), 0) != 0 && errno == ESRCH;
}

bool isAbandonedReplacementFile(const QString &fileName)
{
    const QRegularExpressionMatch match = replacementNamePattern().match(fileName);
    // Digits too long for a qint64 convert to 0, which isProcessGone answers with false, so such a
    // file is kept.
    return match.hasMatch() && isProcessGone(match.captured(1).toLongLong());
}

void removeAbandonedReplacementFiles(const QString &folder, FolderDepth depth)
{
    // Hidden is needed because the names start with a dot. The wildcard only narrows the listing;
    // the full pattern and the process check decide.
    QDirIterator files(folder, {QStringLiteral(".*.replacing")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       depth == FolderDepth::folderAndBelow ? QDirIterator::Subdirectories
                                                            : QDirIterator::NoIteratorFlags);
    while (files.hasNext()) {
        const QString path = files.next();
        if (isAbandonedReplacementFile(files.fileName()))
            QFile::remove(path);
    }
}

} // namespace sarvinel
