#include "platform/BackgroundWorkPool.h"

#include "platform/SerialLane.h"

#include <QThread>
#include <QThreadPool>

namespace sarvinel {

QThreadPool *backgroundWorkPool()
{
    // Made on first use and never destroyed, like the global pool: the
    // program waits for its work before it exits (waitForBackgroundWork).
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("BackgroundWork"));
        made->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
        return made;
    }();
    return pool;
}

SerialLane &largeTextParseLane()
{
    // Never destroyed, like the pool (waitForBackgroundWork waits for it).
    static SerialLane *const lane = new SerialLane;
    return *lane;
}

void waitForBackgroundWork()
{
    backgroundWorkPool()->waitForDone();
    largeTextParseLane().waitForDone();
}

} // namespace sarvinel
