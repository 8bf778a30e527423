#include "run/registry_scan.h"

#include "console/panels.h"
#include "console/scan_status.h"
#include "detect/registry_comparison.h"
#include "detect/windows9x_probe.h"
#include "logs/log_records.h"
#include "run/snapshot_comparison.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

constexpr int kRunLogTouchNumber = 2;
constexpr std::string_view kReportLabel = "************ Windows registry report";

// The run log exists from here on, empty when the registry scan does not run.
void touch_registry_run_log(platform::Services& services) {
  services.open_append(store::kRegistryRunLog, kRunLogTouchNumber);
  services.close(kRunLogTouchNumber);
}

void compare_exports(RunState& state, detect::BaselineSearch& baseline) {
  console::ChangesFoundNotice notice(state.services, console::kRegistryNotice);
  detect::compare_registry(state.services, state.progress, notice, baseline, state.reported);
}

// Once this run's export is the baseline, its findings are nowhere but in the history log:
// the log reaches the disk first. The export then takes the baseline's place in one step.
void rotate_registry_baseline(platform::Services& services) {
  services.sync_to_disk(store::kRegistryHistory);
  services.run_command(store::kRotateRegistryBaseline);
}

// The start refuses a run whose registry baseline has gone while the registry was watched:
// one missing here was never taken, as on a Wine prefix whose first run came before Wine
// wrote its registry files. A first export becomes the baseline, as a setup takes it, and
// the run compares a second one with it as usual.
void take_first_registry_baseline(platform::Services& services, RunFrontEnd& front_end) {
  front_end.tell_recovery(services, "No registry baseline yet: it is taken now.",
                          "no registry baseline was taken before (the registry was not there "
                          "at the setup or the last run): reg.txt is taken now");
  services.run_command(store::kRegistryExport);
  services.run_command(store::kRotateRegistryBaseline);
}

}  // namespace

void run_registry_scan(RunState& state, RunFrontEnd& front_end) {
  platform::Services& services = state.services;
  touch_registry_run_log(services);
  if (!detect::system_is_windows9x(services))
    return;

  console::show_windows9x_detected(services);
  if (!services.exists(store::kRegistryBaseline))
    take_first_registry_baseline(services, front_end);
  services.run_command(store::kRegistryExport);
  logs::write_report_header(services, logs::kRegistryLogs, kReportLabel);
  console::show_registry_scan_start(services);
  state.progress.reset();

  compare_snapshot(state, detect::ChangeArea::kRegistry, store::kRegistryCurrent,
                   store::kRegistryBaseline, compare_exports);
  console::result_panel(services);
  logs::write_end_of_report(services, logs::kRegistryLogs);
  console::no_change_check(services, logs::kRegistryLogs.run_log);

  rotate_registry_baseline(services);
}

}  // namespace ombrelix::run
