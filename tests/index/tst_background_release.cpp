#include "index/BackgroundRelease.h"

#include <QtTest>

#include <mutex>
#include <thread>
#include <vector>

using namespace sarvinel;

namespace {

// Notes the thread that destroys it and the order of destruction.
struct Tracked {
    int number = 0;
    std::vector<int> *destroyed = nullptr;
    std::thread::id *destroyedOn = nullptr;

    ~Tracked()
    {
        destroyed->push_back(number);
        *destroyedOn = std::this_thread::get_id();
    }
};

} // namespace

class TestBackgroundRelease : public QObject {
    Q_OBJECT

private slots:
    // The value lives while any copy does, and is freed off the thread that
    // dropped the last one; the wait returns only once it is gone.
    void freesTheLastReferenceOnTheReleaseThread()
    {
        std::vector<int> destroyed;
        std::thread::id destroyedOn;
        std::shared_ptr<const Tracked> value
            = releasedInBackground(std::shared_ptr<const Tracked>(new Tracked{1, &destroyed, &destroyedOn}));
        std::shared_ptr<const Tracked> copy = value;
        value.reset();
        waitForBackgroundReleases();
        QVERIFY(destroyed.empty());
        QCOMPARE(copy->number, 1);

        copy.reset();
        waitForBackgroundReleases();
        QCOMPARE(destroyed, std::vector<int>{1});
        QVERIFY(destroyedOn != std::this_thread::get_id());
    }

    // Values dropped one after another are freed in that order, and values
    // dropped on other threads are waited for as well.
    void freesInTheOrderDropped()
    {
        std::vector<int> destroyed;
        std::thread::id destroyedOn;
        std::vector<std::shared_ptr<const Tracked>> values;
        for (int number = 1; number <= 3; ++number)
            values.push_back(releasedInBackground(
                std::shared_ptr<const Tracked>(new Tracked{number, &destroyed, &destroyedOn})));
        for (auto &value : values)
            value.reset();
        std::thread([&] {
            releasedInBackground(std::shared_ptr<const Tracked>(new Tracked{4, &destroyed, &destroyedOn}));
        }).join();
        waitForBackgroundReleases();
        QCOMPARE(destroyed, (std::vector<int>{1, 2, 3, 4}));
    }
};

QTEST_GUILESS_MAIN(TestBackgroundRelease)
#include "tst_background_release.moc"
