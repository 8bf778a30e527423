#pragma once

#include "platform/services.h"
#include "run/run_front_end.h"

namespace ombrelix::run {

// Report viewer, run cleanup, final screen and baseline refresh: the end of a complete run.
void run_final_phase(platform::Services& services, RunFrontEnd& front_end);

}  // namespace ombrelix::run
