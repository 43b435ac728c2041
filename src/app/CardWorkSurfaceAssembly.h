#pragma once

#include "card/CardWorkSurface.h"

namespace sarvinel {

class Workbench;

// What the workbench hands the card work surface on every render: the
// selected item, the values the panes show and one action per operation.
// Every action reads the workbench's live state when it runs and does
// nothing once the workbench is gone.
CardWorkSurfaceInputs cardWorkSurfaceInputs(Workbench &workbench);

} // namespace sarvinel
