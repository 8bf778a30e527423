#pragma once

#include "run/run_state.h"

namespace ombrelix::run {

// Creates the registry run log, runs the version command and the Windows 9x probe, and on
// such a system exports, compares and rotates the registry. Elsewhere it touches nothing of
// the registry but the empty run log.
void run_registry_scan(RunState& state);

}  // namespace ombrelix::run
