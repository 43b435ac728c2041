#pragma once

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent>

#include "platform/BackgroundWorkPool.h"
#include "platform/SerialLane.h"

#include <QPromise>

#include <exception>
#include <memory>
#include <variant>

namespace sarvinel {

// The sentence of what background work threw.
struct BackgroundFailure {
    QString description;
};

// What background work hands back: its value, or its failure.
template <typename Result>
using BackgroundOutcome = std::variant<Result, BackgroundFailure>;

// Runs `work`, turning what it throws into its sentence: no exception
// crosses a thread or the event loop.
template <typename Result, typename Work>
BackgroundOutcome<Result> catchingFailure(Work &work)
{
    try {
        return work();
    } catch (const std::exception &error) {
        return BackgroundFailure{QString::fromUtf8(error.what())};
    } catch (...) {
        return BackgroundFailure{QCoreApplication::translate("BackgroundWork", "An unexpected error occurred.")};
    }
}

// Background work that was started and whose outcome is still to come.
template <typename Result>
using BackgroundFuture = QFuture<BackgroundOutcome<Result>>;

// Starts `work` on `pool`; `whenBackgroundWorkEnds` takes its outcome.
// At the main thread's own priority: this is work the user waits for (a
// load, a refresh, a check, an export), and it shares the heap's locks with
// the main thread. Lowered, a worker that held such a lock when a busy
// machine took its core away kept the main thread asleep on it for tens of
// milliseconds at a time.
template <typename Result, typename Work>
BackgroundFuture<Result> startInBackground(Work work, QThreadPool *pool = backgroundWorkPool())
{
    return QtConcurrent::run(
        pool, [work = std::move(work)]() mutable -> BackgroundOutcome<Result> { return catchingFailure<Result>(work); });
}

// Starts `work` on `lane`, after the tasks started there before and at the
// lane's own priority (a lane below the main thread runs it lowered).
template <typename Result, typename Work>
BackgroundFuture<Result> startInBackground(Work work, SerialLane &lane)
{
    auto promise = std::make_shared<QPromise<BackgroundOutcome<Result>>>();
    BackgroundFuture<Result> future = promise->future();
    promise->start();
    lane.start([promise, work = std::move(work)]() mutable {
        promise->addResult(catchingFailure<Result>(work));
        promise->finish();
    });
    return future;
}

// Hands the value of started work to `done` on the main thread, or the
// sentence of what it threw to `failed`, unless `context` is gone by then.
template <typename Result, typename Done, typename Failed>
void whenBackgroundWorkEnds(QObject *context, const BackgroundFuture<Result> &started, Done done, Failed failed)
{
    using Outcome = BackgroundOutcome<Result>;
    auto *watcher = new QFutureWatcher<Outcome>(context);
    QObject::connect(watcher, &QFutureWatcher<Outcome>::finished, context,
        [watcher, done = std::move(done), failed = std::move(failed)] {
            watcher->deleteLater();
            const Outcome outcome = watcher->result();
            if (const Result *result = std::get_if<Result>(&outcome))
                done(*result);
            else
                failed(std::get<BackgroundFailure>(outcome).description);
        });
    watcher->setFuture(started);
}

// Runs `work` on `pool` and hands its value to `done` on the main thread, or
// the sentence of what it threw to `failed`, unless `context` is gone by then.
template <typename Result, typename Work, typename Done, typename Failed>
void runInBackground(QObject *context, Work work, Done done, Failed failed,
    QThreadPool *pool = backgroundWorkPool())
{
    whenBackgroundWorkEnds<Result>(
        context, startInBackground<Result>(std::move(work), pool), std::move(done), std::move(failed));
}

// The same on a lane of its own.
template <typename Result, typename Work, typename Done, typename Failed>
void runInBackground(QObject *context, Work work, Done done, Failed failed, SerialLane &lane)
{
    whenBackgroundWorkEnds<Result>(
        context, startInBackground<Result>(std::move(work), lane), std::move(done), std::move(failed));
}

} // namespace sarvinel
