/*
 * Reads files whole or compares two of them, with QFile where a plain read is enough and with a
 * POSIX descriptor where size and type are checked on the very file that was opened. Failure shows
 * in the return value alone, without an exception or a reason. The functions share no state and
 * can be called in any order.
 */
#include "platform/FileBytes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sarvinel {

std::optional<QByteArray> readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll hands back what it got before an error, so without this check a partial read would
    // pass for the whole file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool readFileBytesInto(const QString &path, QByteArray &buffer)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status = {};
    // A folder can be opened read-only too, so it has to be turned away here.
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    // One byte more than the size, so that the end is seen by the first read.
    buffer.resize(qsizetype(status.st_size) + 1);
    qsizetype length = 0;
    while (true) {
        // Keeps the requested length above zero: a read of zero bytes returns 0 and would look
        // like the end of the file. A 100-byte file gets a buffer of 101, so it never doubles
        // unless the file grew.
        if (length == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t count = ::read(descriptor, buffer.data() + length, size_t(buffer.size() - length));
        // A signal interrupted the call before it read anything; the same read is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            ::close(descriptor);
            return false;
        }
        if (count == 0)
            break;
        length += count;
    }
    ::close(descriptor);
    buffer.truncate(length);
    return true;
}

std::optional<QByteArray> readRegularFileBytes(const QString &path, qint64 maxSize)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxSize) {
        ::close(descriptor);
        return std::nullopt;
    }
    QFile file;
    // From here on the QFile owns the descriptor and closes it on every return below.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    // Read one byte beyond the limit: a file that grew since the check is
    // refused like one that was too large from the start.
    QByteArray bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxSize)
        return std::nullopt;
    return bytes;
}

bool filesHaveSameBytes(const QString &first, const QString &second)
{
    const QFileInfo firstInfo(first);
    const QFileInfo secondInfo(second);
    if (!firstInfo.isFile() || !secondInfo.isFile() || firstInfo.size() != secondInfo.size())
        return false;
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunkSize = 1 << 16;
    while (true) {
        const QByteArray chunkA = a.read(chunkSize);
        const QByteArray chunkB = b.read(chunkSize);
        // Checked before the chunks are compared, since two failed reads could both give empty
        // chunks and pass for a common end.
        if (a.error() != QFileDevice::NoError || b.error() != QFileDevice::NoError)
            return false;
        if (chunkA != chunkB)
            return false;
        // The chunks are equal here, so an empty one means that both files ended together.
        if (chunkA.isEmpty())
            return a.atEnd() && b.atEnd();
    }
}

} // namespace sarvinel
