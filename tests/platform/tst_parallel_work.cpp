/*
 * Checks the thread count for split work against a table of core counts, item counts and minimum
 * shares. The core count is an argument, so the results do not depend on the machine that runs the
 * test.
 */
#include "platform/ParallelWork.h"

#include <QtTest>

using namespace sarvinel;

class ParallelWorkTest : public QObject {
    Q_OBJECT

private slots:
    // Work split over threads runs at the main thread's priority, so it
    // leaves one core to the main thread, and always gets one thread.
    void threadCountLeavesACoreToTheMainThread_data()
    {
        QTest::addColumn<qsizetype>("cores");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("minimumPerThread");
        QTest::addColumn<qsizetype>("expected");

        // So large that the number of items never limits the result, leaving the cores to decide.
        const qsizetype endless = std::numeric_limits<qsizetype>::max();
        QTest::newRow("eight cores, endless work") << qsizetype(8) << endless << qsizetype(1) << qsizetype(7);
        QTest::newRow("two cores") << qsizetype(2) << endless << qsizetype(1) << qsizetype(1);
        QTest::newRow("one core still works") << qsizetype(1) << endless << qsizetype(1) << qsizetype(1);
        // Zero cores must not lead to zero or minus one threads; the result is raised to one.
        QTest::newRow("cores unknown") << qsizetype(0) << endless << qsizetype(1) << qsizetype(1);
        // 3000 items at 1000 each fill three threads, fewer than the seven that eight cores allow.
        QTest::newRow("items for three threads") << qsizetype(8) << qsizetype(3000) << qsizetype(1000) << qsizetype(3);
        QTest::newRow("fewer items than one thread's share") << qsizetype(8) << qsizetype(10) << qsizetype(512)
                                                             << qsizetype(1);
        // A minimum of zero acts like one, without a division by zero: five items get five
        // threads, still below seven.
        QTest::newRow("no minimum given") << qsizetype(8) << qsizetype(5) << qsizetype(0) << qsizetype(5);
    }

    void threadCountLeavesACoreToTheMainThread()
    {
        QFETCH(qsizetype, cores);
        QFETCH(qsizetype, count);
        QFETCH(qsizetype, minimumPerThread);
        QFETCH(qsizetype, expected);
        QCOMPARE(parallelThreadCountOn(cores, count, minimumPerThread), expected);
    }
};

QTEST_GUILESS_MAIN(ParallelWorkTest)
#include "tst_parallel_work.moc"
