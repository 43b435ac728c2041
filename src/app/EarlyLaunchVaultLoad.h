#pragma once

#include "workbench/VaultLoading.h"

#include <optional>

namespace sarvinel {

// Starts loading the launch vault ("--vault") from main()'s own arguments,
// before the application object is made: the object's construction (the
// display connection, the platform's plugins, the fonts) then runs beside
// the load the user waits for rather than before it. None without the
// option.
//
// The process locale is set first, from the environment, as the application
// object sets it: the load reads the locale it would read once the object
// exists, and the object setting it again changes nothing. Call this before
// any thread of the program runs.
std::optional<StartedVaultLoad> startLaunchVaultLoadEarly(int argc, char *argv[]);

} // namespace sarvinel
