#include "platform/MainThreadTurnBudget.h"
#include "platform/ThreadProcessorTime.h"

#include <QtTest>

#include <memory>

using namespace sarvinel;

namespace {

// Burns the main thread's processor time until the allowance is spent, a
// part at a time, and counts the parts and the turns it ran in.
struct Worker {
    int parts = 0;
    int turns = 0;
    int partsLeft = 0;
    bool run(const TurnAllowance &allowance)
    {
        ++turns;
        while (partsLeft > 0 && !allowance.isSpent()) {
            const qint64 start = threadProcessorNanoseconds();
            while (threadProcessorNanoseconds() - start < 1'000'000) {
            }
            ++parts;
            --partsLeft;
        }
        return partsLeft > 0;
    }
};

} // namespace

class MainThreadTurnBudgetTest : public QObject {
    Q_OBJECT

private slots:
    // Two pieces of stepped work share one turn's budget: together they
    // take no more parts per turn than one alone would, and both finish.
    void stepsShareOneBudgetPerTurn()
    {
        MainThreadTurnBudget budget(4'000'000);
        QObject first;
        QObject second;
        Worker a{0, 0, 12};
        Worker b{0, 0, 12};
        budget.schedule(&first, [&a](const TurnAllowance &allowance) { return a.run(allowance); });
        budget.schedule(&second, [&b](const TurnAllowance &allowance) { return b.run(allowance); });
        QTRY_VERIFY(!budget.isScheduled(&first) && !budget.isScheduled(&second));
        QCOMPARE(a.parts, 12);
        QCOMPARE(b.parts, 12);
        // 24 parts of 1 ms in turns of 4 ms: at least six turns between them.
        QVERIFY(a.turns + b.turns >= 6);
    }

    // A step whose owner is gone, or that was cancelled, runs no more.
    void goneOrCancelledStepsStop()
    {
        MainThreadTurnBudget budget(2'000'000);
        auto owner = std::make_unique<QObject>();
        QObject cancelled;
        QObject witness;
        Worker gone{0, 0, 1000};
        Worker stopped{0, 0, 1000};
        Worker other{0, 0, 6};
        budget.schedule(owner.get(), [&gone](const TurnAllowance &allowance) { return gone.run(allowance); });
        budget.schedule(&cancelled, [&stopped](const TurnAllowance &allowance) { return stopped.run(allowance); });
        budget.schedule(&witness, [&other](const TurnAllowance &allowance) { return other.run(allowance); });
        owner.reset();
        budget.cancel(&cancelled);
        QTRY_VERIFY(!budget.isScheduled(&witness));
        QCOMPARE(other.parts, 6);
        QCOMPARE(gone.turns, 0);
        QCOMPARE(stopped.turns, 0);
    }
};

QTEST_GUILESS_MAIN(MainThreadTurnBudgetTest)
#include "tst_main_thread_turn_budget.moc"
