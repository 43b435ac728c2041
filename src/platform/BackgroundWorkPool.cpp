#include "platform/BackgroundWorkPool.h"

#include <QThread>
#include <QThreadPool>

namespace sarvinel {

QThreadPool *backgroundWorkPool()
{
    // Made on first use and never destroyed before exit, like the global
    // pool: tasks still queued when the program ends hold no files open.
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("BackgroundWork"));
        made->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
        return made;
    }();
    return pool;
}

} // namespace sarvinel
