/*
 * Holds the process-wide target, built on the first shared() call.
 */
#include "workbench/WorkbenchCommandTarget.h"

namespace sarvinel {

WorkbenchCommandTarget &WorkbenchCommandTarget::shared()
{
    static WorkbenchCommandTarget target;
    return target;
}

} // namespace sarvinel
