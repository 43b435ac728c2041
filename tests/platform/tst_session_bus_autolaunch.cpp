/*
 * Checks when SessionBusAutolaunchBlocker blocks and that it leaves the environment as it found
 * it. Each row describes a session by three signs of a bus: an address in the environment, a
 * socket in the runtime folder, or a record under the home folder. The test builds that session
 * from temporary folders and environment variables, holds a blocker for the length of one block,
 * and looks at the bus address during and after it.
 */
#include "platform/SessionBusAutolaunch.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace sarvinel;

namespace {

// A listening Unix socket at `path`, closed when the test ends.
struct BusSocket {
    int fd = -1;
    explicit BusSocket(const QString &path)
    {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
        // bind makes the socket file at the path, so the folder must exist by then.
        if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(fd, 1) != 0)
            qFatal("could not make the bus socket");
    }
    // Closing leaves the socket file behind; it goes with the temporary folder that holds it.
    ~BusSocket() { ::close(fd); }
};

} // namespace

class SessionBusAutolaunchTest : public QObject {
    Q_OBJECT

private slots:
    void blocksOnlyWithoutABus_data();
    void blocksOnlyWithoutABus();
};

void SessionBusAutolaunchTest::blocksOnlyWithoutABus_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("runtimeBus");
    QTest::addColumn<bool>("autolaunchRecord");
    QTest::addColumn<bool>("blocks");
    QTest::newRow("no bus anywhere") << QByteArray() << false << false << true;
    // Nothing here makes a bus at this path: an address that is set is enough to prevent blocking.
    QTest::newRow("an address") << QByteArray("unix:path=/run/user/1000/bus") << false << false << false;
    QTest::newRow("the runtime folder's socket") << QByteArray() << true << false << false;
    QTest::newRow("a bus an earlier autolaunch started") << QByteArray() << false << true << false;
}

// Without a session bus the library must not autolaunch one while the
// application starts; a session that has a bus keeps it, so that the
// accessibility bridge reaches it. The environment is restored after.
void SessionBusAutolaunchTest::blocksOnlyWithoutABus()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, runtimeBus);
    QFETCH(bool, autolaunchRecord);
    QFETCH(bool, blocks);
    QTemporaryDir home;
    QTemporaryDir runtime;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Both variables point into empty folders, so a bus of the machine running the test cannot
    // change the result.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (address.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // emplace builds the socket in place. A copy would close the same descriptor twice.
    std::optional<BusSocket> bus;
    if (runtimeBus)
        bus.emplace(runtime.filePath(QStringLiteral("bus")));
    if (autolaunchRecord) {
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".dbus/session-bus"))));
        // The record stays empty; its presence alone has to count.
        QFile record(home.filePath(QStringLiteral(".dbus/session-bus/machine-0")));
        QVERIFY(record.open(QIODevice::WriteOnly));
    }

    {
        // The inner block ends the blocker's life before the checks that the address is back.
        SessionBusAutolaunchBlocker blocker;
        QCOMPARE(blocker.isBlocking(), blocks);
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), blocks ? QByteArray("disabled:") : address);
    }
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), address);
    // qgetenv gives an empty value both for an unset variable and for an empty one, so this tells
    // the two apart.
    QCOMPARE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), !address.isEmpty());

    qputenv("HOME", savedHome);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedAddress.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
}

QTEST_GUILESS_MAIN(SessionBusAutolaunchTest)
#include "tst_session_bus_autolaunch.moc"
