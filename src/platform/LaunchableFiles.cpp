/*
 * Decides whether a path or URL leads to something the desktop would run, by comparing its MIME
 * type with a fixed list. A URL is first narrowed to a local path, and the path's type is then
 * looked up by content and, if that gives no match, by name. Either match is enough, and no result
 * is kept between calls.
 */
#include "platform/LaunchableFiles.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

namespace sarvinel {

namespace {

bool isLaunchableType(const QMimeType &type)
{
    static const QStringList launchableTypes{
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-python"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/javascript"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-appimage"),
    };
    for (const QString &name : launchableTypes) {
        // inherits also matches a type's ancestors, so a script type derived from a listed one
        // counts without an entry of its own.
        if (type.inherits(name))
            return true;
    }
    return false;
}

} // namespace

bool isLaunchableFile(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo follows links, so a link is judged by its target, and a dangling one counts as
    // missing.
    if (!info.exists() || info.isDir())
        return false;
    const QMimeDatabase database;
    // By content first: a script or program under a harmless name; then by
    // name, for a desktop entry or script whose content alone says little.
    if (isLaunchableType(database.mimeTypeForFile(info, QMimeDatabase::MatchContent)))
        return true;
    return isLaunchableType(database.mimeTypeForFile(info, QMimeDatabase::MatchExtension));
}

bool maySafelyOpen(const QUrl &url)
{
    if (!url.isLocalFile())
        return true;
    return !isLaunchableFile(url.toLocalFile());
}

} // namespace sarvinel
