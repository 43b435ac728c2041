#pragma once

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent>

#include "platform/BackgroundPriority.h"
#include "platform/BackgroundWorkPool.h"

#include <exception>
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

// How the thread that runs a task stands beside the main thread.
enum class WorkerPriority {
    // Below it (runBelowMainThreadPriority): long work yields to the window.
    belowMainThread,
    // Level with it, on a pool whose threads run nothing else: short work
    // the user waits for while typing, which must not queue behind a load.
    levelWithMainThread,
};

// Runs `work` on `pool` and hands its value to `done` on the main thread, or
// the sentence of what it threw to `failed`, unless `context` is gone by then.
template <typename Result, typename Work, typename Done, typename Failed>
void runInBackground(QObject *context, Work work, Done done, Failed failed,
    QThreadPool *pool = backgroundWorkPool(), WorkerPriority priority = WorkerPriority::belowMainThread)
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
    watcher->setFuture(QtConcurrent::run(pool, [work = std::move(work), priority]() mutable -> Outcome {
        // The main thread comes first: it must keep handling the window's
        // events however much work runs beside it.
        if (priority == WorkerPriority::belowMainThread)
            runBelowMainThreadPriority();
        return catchingFailure<Result>(work);
    }));
}

} // namespace sarvinel
