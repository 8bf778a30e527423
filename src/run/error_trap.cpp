#include "run/error_trap.h"

#include "platform/error.h"
#include "run/abort_message.h"
#include "run/disclaimer.h"
#include "run/first_run_setup.h"

namespace ombrelix::run {

// A missing store folder is how a first run shows itself; every other error ends the run.
void enter_error_trap(platform::Services& services, int error_number) {
  if (error_number != platform::kPathNotFound) {
    show_abort_message(services, error_number);
    return;
  }
  if (disclaimer_accepted(services))
    first_run_setup(services);
}

}  // namespace ombrelix::run
