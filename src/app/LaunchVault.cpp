#include "app/LaunchVault.h"

#include <QCoreApplication>
#include <QDir>

namespace sarvinel {

std::optional<QString> launchVaultURL(const QStringList &arguments, const QString &workingDirectory)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--vault"), 1);
    if (option < 0 || option + 1 >= arguments.size())
        return std::nullopt;
    QString path = arguments.at(option + 1);
    if (!path.startsWith(QLatin1Char('/'))) {
        QString base = workingDirectory;
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        path.prepend(base);
    }
    // One form per folder, so that "box/" and "box" name the same vault;
    // nothing else is cleaned ("~" and ".." stay as typed).
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

std::optional<QString> launchVaultURL()
{
    return launchVaultURL(QCoreApplication::arguments(), QDir::currentPath());
}

} // namespace sarvinel
