/*
 * Turns the step counts into translatable text, empty while the total is not positive.
 */
#include "workbench/WorkProgress.h"

#include <QCoreApplication>

namespace sarvinel {

QString WorkProgress::countText() const
{
    if (total <= 0)
        return QString();
    return QCoreApplication::translate("WorkProgress", "%1 of %2").arg(done).arg(total);
}

} // namespace sarvinel
