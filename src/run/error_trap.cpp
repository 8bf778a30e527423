#include "run/error_trap.h"

#include "platform/error.h"

namespace ombrelix::run {

// Until the trap's screens exist, an error ends the run as an uncaught one would.
void enter_error_trap(platform::Services&, int error_number) { throw platform::Error(error_number); }

}  // namespace ombrelix::run
