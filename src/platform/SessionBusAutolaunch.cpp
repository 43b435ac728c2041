#include "platform/SessionBusAutolaunch.h"

#include <QDir>
#include <QtGlobal>

#include <sys/stat.h>

namespace sarvinel {

namespace {

constexpr auto busAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

// Where the library looks for the session's bus before it autolaunches one:
// the "bus" socket of the user's runtime folder.
bool runtimeFolderHasBus()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat info {};
    return stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Where an earlier "dbus-launch --autolaunch" of this user recorded the bus
// it started: the library would find that bus again, so it is left to.
bool autolaunchedBusRecorded()
{
    const QDir records(QDir::homePath() + QStringLiteral("/.dbus/session-bus"));
    return records.exists() && !records.isEmpty(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

SessionBusAutolaunchBlocker::SessionBusAutolaunchBlocker()
{
    if (!qEnvironmentVariableIsEmpty(busAddressVariable) || runtimeFolderHasBus() || autolaunchedBusRecorded())
        return;
    // An address of a kind the library does not know: the connection fails
    // at once, without a process started.
    m_blocking = qputenv(busAddressVariable, "disabled:");
}

SessionBusAutolaunchBlocker::~SessionBusAutolaunchBlocker()
{
    if (m_blocking)
        qunsetenv(busAddressVariable);
}

} // namespace sarvinel
