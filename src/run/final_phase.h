#pragma once

#include "platform/services.h"

namespace ombrelix::run {

// Report viewer, run cleanup, final screen and baseline refresh: the end of a complete run.
void run_final_phase(platform::Services& services);

}  // namespace ombrelix::run
