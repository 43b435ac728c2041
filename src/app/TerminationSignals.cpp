#include "app/TerminationSignals.h"

#include "app/UnsavedWorkGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace sarvinel {

namespace {

// [0] is written by the handler, [1] read on the main thread.
int signalSockets[2] = {-1, -1};

constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void writeSignalByte(int)
{
    const char byte = 1;
    // Nothing else is safe here; a full socket means a quit is on its way.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(signalSockets[1]), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::handleSignal);
    struct sigaction action = {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (const int signal : handledSignals)
        std::signal(signal, SIG_DFL);
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void TerminationSignals::handleSignal()
{
    char bytes[16];
    while (::read(signalSockets[1], bytes, sizeof bytes) > 0) {
    }
    // The quit below is on its way already.
    if (m_isHandlingSignal)
        return;
    m_isHandlingSignal = true;
    // Keys typed just before the signal may still wait, unread, in the
    // connection to the display server: one round trip there brings in
    // every event it sent before, and they are handled now, so that the
    // windows that close next save the text they made.
    QGuiApplication::sync();
    // Nobody may be there to answer a question.
    UnsavedWorkGuard::shared().quitWithoutAsking();
    m_isHandlingSignal = false;
}

} // namespace sarvinel
