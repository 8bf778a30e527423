/*
 * Runs the four file scans through one routine driven by a table. A row carries the texts, logs,
 * snapshot command, file names and compare function of its scan, and run_file_scan takes it from
 * the report header through a fresh snapshot and the comparison to the closing line. The compare
 * functions work on the shared RunState, so progress passes from one scan to the next unless the
 * row restarts it.
 */
#include "run/file_scan.h"

#include <array>

#include "console/scan_status.h"
#include "detect/directory_comparison.h"
#include "detect/settings_comparison.h"
#include "logs/log_records.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

constexpr int kPauseAfterScan = 1;

void compare_win_ini(RunState& state, detect::BaselineSearch& baseline) {
  console::ChangesFoundNotice notice(state.services, console::kWinIniNotice);
  detect::compare_settings_file(state.services, state.progress, notice, detect::kWinIniScan,
                                baseline, state.reported);
}
void compare_system_ini(RunState& state, detect::BaselineSearch& baseline) {
  console::ChangesFoundNotice notice(state.services, console::kSystemIniNotice);
  detect::compare_settings_file(state.services, state.progress, notice, detect::kSystemIniScan,
                                baseline, state.reported);
}
void compare_windows(RunState& state, detect::BaselineSearch& baseline) {
  console::ChangeCounters counters(state.services, console::kWindowsCounters);
  detect::compare_directory_listing(state.services, state.progress, counters,
                                    detect::kWindowsDirectoryScan, state.windows, baseline,
                                    state.reported);
}
void compare_system(RunState& state, detect::BaselineSearch& baseline) {
  console::ChangeCounters counters(state.services, console::kSystemCounters);
  detect::compare_directory_listing(state.services, state.progress, counters,
                                    detect::kSystemDirectoryScan, state.system, baseline,
                                    state.reported);
}

// The fields are filled by position, and snapshot command, current copy and baseline are all
// string views: two of them swapped would still compile, and the scan would then compare the wrong
// way round or run a file name as a command.
const std::array<FileScan, 4> kFileScans{{
    {console::kWinIniBanner, "************ Win.ini report", logs::kWinIniLogs, false,
     detect::ChangeArea::kWinIni, store::kWinIniSnapshot, store::kWinIniCurrent,
     store::kWinIniBaseline, compare_win_ini},
    {console::kSystemIniBanner, "************ System.ini report ", logs::kSystemIniLogs, false,
     detect::ChangeArea::kSystemIni, store::kSystemIniSnapshot, store::kSystemIniCurrent,
     store::kSystemIniBaseline, compare_system_ini},
    {console::kWindowsBanner, "************ Windows report", logs::kWindowsLogs, false,
     detect::ChangeArea::kWindowsFolder, store::kWindowsSnapshot, store::kWindowsCurrent,
     store::kWindowsBaseline, compare_windows},
    {console::kSystemBanner, "************ Windows\\System report", logs::kSystemLogs, true,
     detect::ChangeArea::kSystemFolder, store::kSystemSnapshot, store::kSystemCurrent,
     store::kSystemBaseline, compare_system},
}};

}  // namespace

std::span<const FileScan> file_scans() {
  return kFileScans;
}

void run_file_scan(RunState& state, const FileScan& scan) {
  platform::Services& services = state.services;
  console::show_scan_start(services, scan.banner);
  logs::write_report_header(services, scan.logs, scan.report_label);
  // Only the System row sets this flag, so the Win.ini, System.ini and Windows scans run on with
  // one progress and the fourth starts afresh.
  if (scan.restarts_progress)
    state.progress.reset();
  // Has to come before the comparison, which would otherwise find an old current copy or none.
  services.run_command(scan.snapshot_command);

  compare_snapshot(state, scan.area, scan.current_copy, scan.baseline, scan.compare);

  logs::write_end_of_report(services, scan.logs);
  console::no_change_check(services, scan.logs.run_log);
  services.pause(kPauseAfterScan);
  console::clear_after_scan(services, scan.banner);
}

}  // namespace ombrelix::run
