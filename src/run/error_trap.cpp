#include "run/error_trap.h"

#include "platform/error.h"
#include "run/first_run_setup.h"

namespace ombrelix::run {

// A missing store folder is how a first run shows itself; every other error ends the run.
RunOutcome enter_error_trap(platform::Services& services, int error_number,
                            RunFrontEnd& front_end) {
  if (error_number != platform::kPathNotFound) {
    front_end.show_abort_message(services, error_number);
    return {RunOutcome::End::kAborted, {}};
  }
  if (!front_end.disclaimer_accepted(services))
    return {RunOutcome::End::kSetupDeclined, {}};
  first_run_setup(services);
  return {RunOutcome::End::kFirstRunSetup, {}};
}

RunOutcome offer_setup_again(platform::Services& services, RunFrontEnd& front_end) {
  if (!front_end.disclaimer_accepted(services))
    return {RunOutcome::End::kSetupDeclined, {}};
  first_run_setup(services, StoreFolder::kFolderThere);
  return {RunOutcome::End::kFirstRunSetup, {}};
}

}  // namespace ombrelix::run
