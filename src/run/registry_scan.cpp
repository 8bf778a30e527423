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

}  // namespace

void run_registry_scan(RunState& state) {
  platform::Services& services = state.services;
  touch_registry_run_log(services);
  if (!detect::system_is_windows9x(services))
    return;

  console::show_windows9x_detected(services);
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
