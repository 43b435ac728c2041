#include "export/PhysicalExportRunFolder.h"

#include "export/DocxPackage.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>

namespace sarvinel {

namespace {

// ".physical-export-PID-UUID": hidden, and tied to the process that writes
// in it, so that a later run knows when it was left by a killed one.
const QRegularExpression &runFolderNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.physical-export-([0-9]+)-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern;
}

void makeFolder(const QString &path)
{
    errno = 0;
    if (QDir().mkpath(path))
        return;
    const int error = errno;
    const QString name = lastPathComponent(path);
    throw FileError(FileError::Code::fileWriteUnknown,
        error == 0
            ? QCoreApplication::translate("PhysicalExport", "The folder \u201C%1\u201D couldn\u2019t be created.")
                  .arg(oneLineText(name))
            : QCoreApplication::translate("PhysicalExport", "The folder \u201C%1\u201D couldn\u2019t be created. (%2)")
                  .arg(oneLineText(name), qt_error_string(error)),
        path, error == 0 ? QString() : qt_error_string(error));
}

// The folders that making `folder` would create, deepest first.
QStringList missingFolders(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
         !QFileInfo(path).exists() && !QFileInfo(path).isSymLink();) {
        missing.append(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return missing;
}

// The hidden folder of a run whose process has ended.
bool isAbandonedRunFolderName(const QString &name)
{
    const QRegularExpressionMatch match = runFolderNamePattern().match(name);
    return match.hasMatch() && isProcessGone(match.captured(1).toLongLong());
}

void removeAbandonedRunFolders(const QString &exportFolder)
{
    const QFileInfoList folders =
        QDir(exportFolder).entryInfoList({QStringLiteral(".physical-export-*")},
                                         QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        if (isAbandonedRunFolderName(folder.fileName()))
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

PhysicalExportRunFolder::PhysicalExportRunFolder(QString exportFolder)
    : m_exportFolder(std::move(exportFolder))
{
    m_madeFolders = missingFolders(m_exportFolder);
    try {
        makeFolder(m_exportFolder);
        removeAbandonedRunFolders(m_exportFolder);
        m_runFolder = appendingPathComponent(m_exportFolder,
            QStringLiteral(".physical-export-") + QString::number(QCoreApplication::applicationPid()) + u'-'
                + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        makeFolder(m_runFolder);
    } catch (...) {
        takeBack();
        throw;
    }
}

PhysicalExportRunFolder::~PhysicalExportRunFolder()
{
    if (!m_committed)
        takeBack();
}

QString PhysicalExportRunFolder::stagedPath(const QString &finalPath) const
{
    const QString staged = QDir(m_runFolder).filePath(QDir(m_exportFolder).relativeFilePath(finalPath));
    makeFolder(QFileInfo(staged).absolutePath());
    return staged;
}

void PhysicalExportRunFolder::commit(const QStringList &finalPaths)
{
    // Everything that can refuse does so before the first file moves, so
    // that a refusal leaves the earlier export as it was.
    for (const QString &path : finalPaths) {
        const QString folder = QFileInfo(path).absolutePath();
        const QStringList missing = missingFolders(folder);
        makeFolder(folder);
        m_madeFolders = missing + m_madeFolders;
        prepareExportDestination(path);
    }
    // Moves within one folder: renames, which take no room on the disk.
    for (const QString &path : finalPaths)
        moveFileReplacing(stagedPath(path), path, FileReplacement::Durability::unflushed);
    m_committed = true;
    QDir(m_runFolder).removeRecursively();
}

void PhysicalExportRunFolder::takeBack() noexcept
{
    // The run folder is this run's alone: its name carries this process
    // and a fresh UUID.
    if (!m_runFolder.isEmpty())
        QDir(m_runFolder).removeRecursively();
    // Only folders that are empty go: whatever someone else put in a
    // folder this run made keeps it, and its parents, in place.
    for (const QString &folder : std::as_const(m_madeFolders)) {
        if (!QDir().rmdir(folder))
            break;
    }
}

} // namespace sarvinel
