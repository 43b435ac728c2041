#include "app/DuduradiduzaApp.h"
#include "app/EarlyLaunchVaultLoad.h"
#include "app/TerminationSignals.h"
#include "index/BackgroundRelease.h"
#include "platform/BackgroundWorkPool.h"
#include "platform/HeapTuning.h"
#include "platform/SessionBusAutolaunch.h"

#include <QApplication>

#include <optional>

int main(int argc, char *argv[])
{
    sarvinel::tuneHeapForParallelWork();
    // Qt connects to the session bus while it makes the application and
    // its first window. The environment is changed before any thread runs.
    std::optional<sarvinel::SessionBusAutolaunchBlocker> noBusAutolaunch(std::in_place);
    // The vault the user waits for loads while the application is made.
    std::optional<sarvinel::StartedVaultLoad> launchVaultLoad = sarvinel::startLaunchVaultLoadEarly(argc, argv);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sarvinel"));
    QApplication::setApplicationName(QStringLiteral("Sarvinel"));

    int exitCode = 0;
    {
        // Before the windows: a quit by signal closes them like a quit by the user.
        sarvinel::TerminationSignals terminationSignals;
        sarvinel::DuduradiduzaApp app(std::move(launchVaultLoad));
        app.showMainWindow();
        noBusAutolaunch.reset();
        exitCode = QApplication::exec();
    }
    // The windows are gone, but a vault may still be loading, or an export
    // writing, on background threads. That work reads through statics which
    // die at exit (the file coordinator, Qt's own), so it ends first, and the
    // frees and tables it handed on after it.
    sarvinel::waitForBackgroundWork();
    sarvinel::waitForBackgroundReleases();
    return exitCode;
}
