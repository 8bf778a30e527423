#pragma once

#include "platform/services.h"
#include "run/run_front_end.h"
#include "run/run_outcome.h"

namespace ombrelix::run {

// One whole run, from the title screen to the end of the final phase, or to the end the error
// trap gives it. Errors raised before the trap is armed, or inside it, leave this function.
RunOutcome run_program(platform::Services& services, RunFrontEnd& front_end = screen_front_end());

}  // namespace ombrelix::run
