/*
 * Raises SIGTERM and SIGHUP inside a running event loop and expects each to end the loop with exit
 * code 0.
 */
#include "app/TerminationSignals.h"

#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace sarvinel;

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void signalQuitsTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalQuitsTheEventLoop()
    {
        QFETCH(int, signal);
        TerminationSignals signals_;
        // The zero timer fires only once exec() is running, so the signal finds a loop to end.
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        // A signal that killed the process or went unheard fails here.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "tst_termination_signals.moc"
