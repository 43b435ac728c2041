/*
 * Makes a folder path with mkpath and, only when that fails, works out which FileError describes
 * the failure.
 */
#include "platform/FolderCreation.h"

#include "platform/FileError.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sarvinel {

void createFolder(const QString &path)
{
    if (QDir().mkpath(path))
        return;
    // Only the message uses the one-line names; the error carries the path unchanged.
    const QString name = oneLineText(lastPathComponent(path));
    const QString parent = oneLineText(lastPathComponent(deletingLastPathComponent(path)));
    // mkpath accepts an existing folder, so what exists here is normally a file. A file higher up,
    // as "a" in "/a/b", leaves the path itself missing and ends in fileWriteUnknown.
    if (QFileInfo::exists(path)) {
        throw FileError(FileError::Code::fileWriteFileExists,
            QCoreApplication::translate("FolderCreation",
                "The file \u201C%1\u201D couldn\u2019t be saved in the folder \u201C%2\u201D "
                "because a file with the same name already exists.")
                .arg(name, parent),
            path);
    }
    throw FileError(FileError::Code::fileWriteUnknown,
        QCoreApplication::translate(
            "FolderCreation", "The folder \u201C%1\u201D couldn\u2019t be created in the folder \u201C%2\u201D.")
            .arg(name, parent),
        path);
}

} // namespace sarvinel
