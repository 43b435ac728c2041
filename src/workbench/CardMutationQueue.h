#pragma once

#include "search/CardFieldItem.h"
#include "platform/BackgroundWork.h"
#include "platform/SerialLane.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

namespace sarvinel {

// The last card each save of one window wrote, so that a save queued with
// an older value of the same card (the pane had not yet seen the previous
// save) starts from what is on disk instead of bringing back the old title,
// body or file name. Cards are keyed by kind and uuid, else by id (the file
// path); an empty uuid is never a key. A record counts only while its file
// is exactly as the save left it: a card changed on disk since then is
// saved from the value handed in. Used on the queue's worker only.
class SavedCardRecords {
public:
    // The card to save from: the record of `handedIn`'s card, else `handedIn`.
    CardFieldItem rebased(const CardFieldItem &handedIn) const;
    // Files `saved` under the keys of every value that led to it.
    void remember(const QList<CardFieldItem> &sources, const CardFieldItem &saved);

private:
    struct Record {
        CardFieldItem saved;
        qint64 modifiedMilliseconds = 0;
        qint64 size = 0;
    };
    QHash<QString, Record> m_records;
};

// The card mutation queue of one workbench window: runs card saves one at a
// time in the order they were queued, each to its end, away from the main
// thread, and hands their outcomes back to the main thread in the same
// order. Queued work always runs, also when the window closes: destroying
// the queue waits for it, so no save is dropped half-way.
class CardMutationQueue final : public QObject {
    Q_OBJECT

public:
    explicit CardMutationQueue(QObject *parent = nullptr);
    ~CardMutationQueue() override;

    // Runs `work` after everything queued before it; `done` receives its
    // value or the sentence of what it threw, on this object's thread,
    // unless the queue is gone by then.
    template <typename Result>
    void enqueue(std::function<Result(SavedCardRecords &)> work,
        std::function<void(const BackgroundOutcome<Result> &)> done)
    {
        ++m_unsettled;
        m_lane.start([this, work = std::move(work), done = std::move(done)]() mutable {
            auto bound = [&] { return work(m_records); };
            BackgroundOutcome<Result> outcome = catchingFailure<Result>(bound);
            QMetaObject::invokeMethod(
                this,
                [this, done = std::move(done), outcome = std::move(outcome)] {
                    done(outcome);
                    if (--m_unsettled == 0)
                        emit settled();
                },
                Qt::QueuedConnection);
        });
    }

    // Whether work is queued or running, or its outcome not yet handed over.
    bool isBusy() const { return m_unsettled > 0; }

    // Blocks until every queued piece of work has run, or at most
    // `milliseconds` (-1: no limit); true when all of it has. A limit only
    // ends the wait: work that started is never cut short.
    bool waitForDone(int milliseconds = -1) { return m_lane.waitForDone(milliseconds); }
    // Hands the outcomes of the work that has run to their `done` now,
    // instead of on a later turn of the event loop: after waitForDone, what
    // the saves did is known at once (before a quit, say).
    void deliverFinishedOutcomes() { QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); }

signals:
    // The outcome of the last piece of work queued has been handed over,
    // and nothing else is queued.
    void settled();

private:
    SerialLane m_lane;
    // Queued on the main thread and counted down there.
    int m_unsettled = 0;
    SavedCardRecords m_records;
};

} // namespace sarvinel
