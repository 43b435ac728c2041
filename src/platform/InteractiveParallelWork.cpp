#include "platform/InteractiveParallelWork.h"

#include <QList>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <numeric>

namespace sarvinel {

namespace {

QThreadPool *interactiveWorkers()
{
    // Made on first use and never destroyed: nothing runs there between
    // calls. One worker a core, as many as Qt's global pool has.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("InteractiveWork"));
        made->setMaxThreadCount(QThread::idealThreadCount());
        // Kept: a worker started afresh for each keystroke would be late.
        made->setExpiryTimeout(-1);
        return made;
    }();
    return pool;
}

} // namespace

void forEachBlockOnInteractiveWorkers(qsizetype blockCount, const std::function<void(qsizetype block)> &work)
{
    if (blockCount <= 0)
        return;
    if (blockCount == 1) {
        work(0);
        return;
    }
    QList<qsizetype> blocks(blockCount);
    std::iota(blocks.begin(), blocks.end(), qsizetype(0));
    QtConcurrent::blockingMap(interactiveWorkers(), blocks, [&work](qsizetype block) { work(block); });
}

} // namespace sarvinel
