/*
 * Picks the folder an export panel starts in and stores the last one used in QSettings, checking
 * on each read that the stored folder still exists.
 */
#include "workbench/ExportFolder.h"

#include "platform/PathNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace sarvinel {

QString exportStartFolder()
{
    const QString last = QSettings().value(QLatin1String(lastExportFolderName)).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void rememberExportDestination(const QString &destination)
{
    // Cleaning drops a trailing slash first, so "/a/out/" is treated as "/a/out", with "out" as
    // its last component.
    const QString folder = deletingLastPathComponent(QDir::cleanPath(destination));
    if (folder.isEmpty())
        return;
    QSettings settings;
    settings.setValue(QLatin1String(lastExportFolderName), folder);
    settings.sync();
}

} // namespace sarvinel
