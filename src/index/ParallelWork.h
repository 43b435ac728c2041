#pragma once

// The index's parallel helpers live with the platform layer, where the
// model's sorts can use them too.
#include "platform/ParallelWork.h"
