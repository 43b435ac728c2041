#include "app/LaunchVault.h"

#include <QCoreApplication>
#include <QDir>

namespace sarvinel {

std::optional<QString> launchVaultURL(const QStringList &arguments, const QString &workingDirectory)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--vault"), 1);
    if (option < 0 || option + 1 >= arguments.size())
        return std::nullopt;
    const QString path = arguments.at(option + 1);
    if (path.startsWith(QLatin1Char('/')))
        return path;
    QString base = workingDirectory;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + path;
}

std::optional<QString> launchVaultURL()
{
    return launchVaultURL(QCoreApplication::arguments(), QDir::currentPath());
}

} // namespace sarvinel
