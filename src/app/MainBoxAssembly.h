#pragma once

#include "mainbox/MainBoxWorkspaceView.h"

namespace sarvinel {

class Workbench;

// The bindings and actions the Main Box gets from its workbench. Each one
// reaches the workbench's live state when it runs; none holds a copy.
MainBoxBrowserInputs mainBoxBrowserInputs(Workbench &workbench);

} // namespace sarvinel
