#include "platform/NoReplaceRename.h"

#include "platform/FileError.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

namespace sarvinel {

namespace {

bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

[[noreturn]] void throwRenameFailure(const QString &source, int error)
{
    const FileError::Code code = isTaken(source) ? FileError::Code::fileWriteUnknown : FileError::Code::noSuchFile;
    throw FileError(code,
        QCoreApplication::translate("NoReplaceRename", "The file \u201C%1\u201D couldn\u2019t be renamed. (%2)")
            .arg(oneLineText(lastPathComponent(source)), QString::fromLocal8Bit(std::strerror(error))),
        source);
}

} // namespace

NoReplaceRenameResult renameWithoutReplacing(const QString &source, const QString &target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return NoReplaceRenameResult::renamed;
    int error = errno;
    // EINVAL: a file system that cannot refuse a taken name in the rename.
    // A link and an unlink would refuse it, but would leave the file under
    // both names until the second step.
    if (error == EINVAL || error == ENOSYS) {
        if (isTaken(target))
            return NoReplaceRenameResult::targetTaken;
        if (::rename(from.constData(), to.constData()) == 0)
            return NoReplaceRenameResult::renamed;
        error = errno;
    }
    if (error == EEXIST)
        return NoReplaceRenameResult::targetTaken;
    if (error == EXDEV)
        return NoReplaceRenameResult::otherFileSystem;
    throwRenameFailure(source, error);
}

} // namespace sarvinel
