#pragma once

#include "platform/services.h"

namespace ombrelix::run {

// One whole run, from the title screen to the end of the final phase, or to the end the error
// trap gives it. Errors raised before the trap is armed, or inside it, leave this function.
void run_program(platform::Services& services);

}  // namespace ombrelix::run
