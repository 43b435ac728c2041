#include "store/IndexEntryTrash.h"

#include "platform/FileError.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace sarvinel {

namespace {

bool moveToUserTrash(const QString &fileURL)
{
    // The user's Trash lives in the data folder, which Qt does not create.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataFolder.isEmpty())
        QDir().mkpath(dataFolder);

    QString pathInTrash;
    if (!QFile::moveToTrash(fileURL, &pathInTrash))
        return false;
    if (QDir::isAbsolutePath(pathInTrash))
        return true;

    // When no Trash folder could be set up, Qt reports success with a path
    // relative to the working directory, where it put the file and its
    // information file. Nobody would find it there: delete both, which is
    // what a failed move to the Trash comes to anyway.
    const QString misplaced = QDir::current().absoluteFilePath(pathInTrash);
    const QString infoFile = appendingPathComponent(
        appendingPathComponent(deletingLastPathComponent(deletingLastPathComponent(misplaced)), u"info"),
        lastPathComponent(misplaced) + QStringLiteral(".trashinfo"));
    QFile::remove(infoFile);
    if (QFile::remove(misplaced))
        return true;
    // Put it back so the deletion below has something to work on.
    QFile::rename(misplaced, fileURL);
    return false;
}

} // namespace

void discardIndexEntryFile(const QString &fileURL)
{
    if (moveToUserTrash(fileURL))
        return;
    QFile file(fileURL);
    if (file.remove())
        return;
    const QString name = lastPathComponent(fileURL);
    if (!QFileInfo::exists(fileURL)) {
        throw FileError(FileError::Code::noSuchFile,
            QCoreApplication::translate(
                "IndexEntryTrash", "\u201C%1\u201D couldn\u2019t be removed because it doesn\u2019t exist.")
                .arg(oneLineText(name)),
            fileURL);
    }
    throw FileError(FileError::Code::fileWriteUnknown,
        QCoreApplication::translate("IndexEntryTrash", "\u201C%1\u201D couldn\u2019t be removed. (%2)")
            .arg(oneLineText(name), file.errorString()),
        fileURL);
}

} // namespace sarvinel
