#pragma once

#include <QByteArray>

namespace sarvinel {

// While it lives, keeps the D-Bus library from starting a session bus of its
// own when the user's session has none. With no bus address in the
// environment and no bus socket in the runtime folder, the library runs
// "dbus-launch --autolaunch", which starts a bus daemon for the X display
// and waits for it; Qt asks for the session bus while the application
// object is made (for the accessibility bridge), so the window came that
// much later, for a bus nobody listens on. A session that has a bus is
// left alone (an address, a socket in the runtime folder, or a bus an
// earlier autolaunch recorded): the bridge then reaches it as before. The environment is
// restored when this ends, so what the program starts later sees the
// session as it was.
class SessionBusAutolaunchBlocker {
public:
    SessionBusAutolaunchBlocker();
    ~SessionBusAutolaunchBlocker();

    SessionBusAutolaunchBlocker(const SessionBusAutolaunchBlocker &) = delete;
    SessionBusAutolaunchBlocker &operator=(const SessionBusAutolaunchBlocker &) = delete;

    bool isBlocking() const { return m_blocking; }

private:
    bool m_blocking = false;
};

} // namespace sarvinel
