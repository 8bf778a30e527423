#pragma once

#include "platform/services.h"
#include "run/run_front_end.h"
#include "run/run_outcome.h"

namespace ombrelix::run {

// Where every error of a run ends up once the trap is armed. Error 76 (no store folder) shows
// the disclaimer and, on any key but Escape, runs the first-run setup; any other number shows
// the abort message for 10 seconds. When it returns, the program ends. An error raised in
// here is not caught again.
RunOutcome enter_error_trap(platform::Services& services, int error_number,
                            RunFrontEnd& front_end = screen_front_end());

// The disclaimer and, on any key but Escape, the first-run setup into the store folder that
// an unfinished setup left.
RunOutcome offer_setup_again(platform::Services& services, RunFrontEnd& front_end);

}  // namespace ombrelix::run
