#pragma once

#include <QObject>

class QSocketNotifier;

namespace sarvinel {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit of the event loop,
// so that the windows close as they do when the user quits: input the
// display server delivered before the signal is handled first, and card
// saves already queued are written before the process ends. Unlike the user's
// quit it never asks about text that could not be saved: nobody may be
// there to answer. The signal handler
// only writes one byte to a socket; the quit happens on the main thread.
// One per process.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    void handleSignal();

    QSocketNotifier *m_notifier = nullptr;
    // A signal that comes while the input before an earlier one is
    // handled adds nothing: that one quits.
    bool m_isHandlingSignal = false;
};

} // namespace sarvinel
