#include "run/run_sequence.h"

#include <string>
#include <string_view>

#include "console/panels.h"
#include "console/title_screen.h"
#include "platform/error.h"
#include "run/error_trap.h"
#include "run/file_scan.h"
#include "run/final_phase.h"
#include "run/registry_scan.h"
#include "run/run_state.h"
#include "run/store_check.h"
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

std::string in_words(std::string_view before, std::string_view file, std::string_view after) {
  return std::string(before) + std::string(name_in_store(file)) + std::string(after);
}

// An earlier run cut between its export and the rotation, or one that found no registry
// baseline to compare it with: the export becomes the baseline, as the rotation would have
// made it.
void finish_rotation(platform::Services& services, RunFrontEnd& front_end) {
  front_end.tell_recovery(services, "The registry baseline of the last run is put in place.",
                          "the registry baseline rotation of an earlier run was not finished: "
                          "reg.now now takes the place of reg.txt");
  services.run_command(store::kRotateRegistryBaseline);
}

// What a missing file of an earlier run leaves to do: the run is refused where it would have
// aborted, before any scan appends to the history logs again.
std::string refusal_hint(const StoreCheck& check) {
  if (check.condition != StoreCheck::Condition::kBaselineMissing)
    return {};
  return in_words("; ", check.missing,
                  " is missing from the store folder: ombrelix --retake-baselines takes the "
                  "present state as the new baselines and keeps the history logs, or remove "
                  "the store folder to start over");
}

void scans_and_final_phase(RunState& state, RunFrontEnd& front_end, const StoreCheck& check) {
  if (check.condition == StoreCheck::Condition::kRotationUnfinished)
    finish_rotation(state.services, front_end);
  if (check.condition == StoreCheck::Condition::kBaselineMissing) {
    state.services.open_input(check.missing, kProbeNumber);
    state.services.close(kProbeNumber);
  }
  first_run_probe(state.services);
  for (const FileScan& scan : file_scans())
    run_file_scan(state, scan);
  run_registry_scan(state, front_end);
  run_final_phase(state.services, front_end);
}

}  // namespace

RunOutcome run_program(platform::Services& services, RunFrontEnd& front_end) {
  RunState state(services);
  state.snapshot_listener = front_end.snapshot_listener();
  console::show_title_screen(services);
  console::inner_panel_clear(services);
  console::scan_panel(services);
  // From here every error ends in the trap. The trap runs outside the try block, so an error
  // raised inside it leaves this function.
  StoreCheck check;
  std::string hint;
  try {
    check = check_store(services);
    hint = refusal_hint(check);
    if (check.condition != StoreCheck::Condition::kSetupUnfinished)
      scans_and_final_phase(state, front_end, check);
  } catch (const platform::Error& error) {
    RunOutcome outcome = enter_error_trap(services, error.number(), front_end);
    if (outcome.end == RunOutcome::End::kAborted)
      outcome.report = platform::error_report(error) + hint;
    return outcome;
  }
  // Like the setup of a first run, outside the trap.
  if (check.condition == StoreCheck::Condition::kSetupUnfinished) {
    front_end.tell_recovery(services, "The first setup was not finished: it is done again.",
                            in_words("the first-run setup of an earlier run was not finished (no ",
                                     check.missing, " in the store folder): it is done again"));
    return offer_setup_again(services, front_end);
  }
  return {};
}

}  // namespace ombrelix::run
