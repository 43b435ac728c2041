/*
 * Holds the process-wide set of hooks, built on first use.
 */
#include "card/WorkbenchShortcutHooks.h"

namespace sarvinel {

WorkbenchShortcutHooks &WorkbenchShortcutHooks::shared()
{
    static WorkbenchShortcutHooks hooks;
    return hooks;
}

} // namespace sarvinel
