#include "workbench/FileReveal.h"

#include "platform/PathNames.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace sarvinel {

QString folderToReveal(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return path;
    return deletingLastPathComponent(path);
}

void revealInFileManager(const QString &path)
{
    // The answer is ignored, as there is nothing to tell the user.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folderToReveal(path)));
}

} // namespace sarvinel
