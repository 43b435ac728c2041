#pragma once

#include "rail/VaultInspectorInputs.h"

namespace sarvinel {

class Workbench;

// The context rail's inputs for one render of the workbench window: the
// values of its state, bindings that write it, and the workbench's actions.
// Bindings and actions read the state when they run and do nothing once
// the workbench is gone.
VaultInspectorInputs vaultInspectorInputs(Workbench &workbench);

} // namespace sarvinel
