#pragma once

#include "run/run_front_end.h"
#include "run/run_state.h"

namespace ombrelix::run {

// Creates the registry run log, runs the version command and the Windows 9x probe, and on
// such a system exports, compares and rotates the registry. Elsewhere it touches nothing of
// the registry but the empty run log. Where no registry baseline was taken before (the setup
// or the last run found no registry to watch), one is taken first and the user is told; the
// comparison then finds nothing.
void run_registry_scan(RunState& state, RunFrontEnd& front_end);

}  // namespace ombrelix::run
