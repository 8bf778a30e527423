#include "run/run_sequence.h"

#include "console/panels.h"
#include "console/title_screen.h"
#include "platform/error.h"
#include "run/error_trap.h"
#include "run/file_scan.h"
#include "run/final_phase.h"
#include "run/registry_scan.h"
#include "run/run_state.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

constexpr int kProbeNumber = 1;

// Proves the store folder is set up: a missing folder raises 76 here, which the trap turns
// into the first-run setup. Nothing is read.
void first_run_probe(platform::Services& services) {
  services.open_input(store::kWindowsFirst, kProbeNumber);
  services.close(kProbeNumber);
  services.open_input(store::kSystemFirst, kProbeNumber);
  services.close(kProbeNumber);
}

void scans_and_final_phase(RunState& state, RunFrontEnd& front_end) {
  first_run_probe(state.services);
  for (const FileScan& scan : file_scans())
    run_file_scan(state, scan);
  run_registry_scan(state);
  run_final_phase(state.services, front_end);
}

}  // namespace

RunOutcome run_program(platform::Services& services, RunFrontEnd& front_end) {
  RunState state(services);
  console::show_title_screen(services);
  console::inner_panel_clear(services);
  console::scan_panel(services);
  // From here every error ends in the trap. The trap runs outside the try block, so an error
  // raised inside it leaves this function.
  try {
    scans_and_final_phase(state, front_end);
  } catch (const platform::Error& error) {
    RunOutcome outcome = enter_error_trap(services, error.number(), front_end);
    if (outcome.end == RunOutcome::End::kAborted)
      outcome.report = platform::error_report(error);
    return outcome;
  }
  return {};
}

}  // namespace ombrelix::run
