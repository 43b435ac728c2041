#pragma once

#include "mainbox/MainBoxWorkspaceView.h"

namespace sarvinel {

class Workbench;

// The bindings and actions the Main Box gets from its workbench. Each one
// reaches the workbench's live state when it runs; none holds a copy.
MainBoxBrowserInputs mainBoxBrowserInputs(Workbench &workbench);

// Bindings to the workbench's selection and Main Box focus mode, shared by
// the Main Box and the card panes; both do nothing once it is gone.
Binding<std::optional<CardFieldItem::ID>> selectedItemIDBinding(Workbench &workbench);
Binding<MainBoxFocusMode> mainBoxFocusModeBinding(Workbench &workbench);

} // namespace sarvinel
