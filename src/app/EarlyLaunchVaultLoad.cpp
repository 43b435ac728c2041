#include "app/EarlyLaunchVaultLoad.h"

#include "app/LaunchVault.h"

#include <QDir>
#include <QStringList>

#include <clocale>

namespace sarvinel {

std::optional<StartedVaultLoad> startLaunchVaultLoadEarly(int argc, char *argv[])
{
    // The call the application object makes. Made again there with the same
    // environment, it finds the same locale and keeps its data and names in
    // place, so the load that runs meanwhile sees no change.
    std::setlocale(LC_ALL, "");
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The application object may still take options of its own out of the
    // list; the application compares the folder with the one it then finds.
    const std::optional<QString> vault = launchVaultURL(arguments, QDir::currentPath());
    if (!vault)
        return std::nullopt;
    return startVaultLoad(*vault);
}

} // namespace sarvinel
