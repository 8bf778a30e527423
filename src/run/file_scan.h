#pragma once

#include <span>
#include <string_view>

#include "console/scan_status.h"
#include "detect/baseline_search.h"
#include "detect/change.h"
#include "logs/scan_logs.h"
#include "run/run_state.h"
#include "run/snapshot_comparison.h"

namespace ombrelix::run {

// One of the four file scans: its banner, logs, snapshot and comparison.
struct FileScan {
  console::ScanBanner banner;
  std::string_view report_label;
  logs::ScanLogs logs;
  bool restarts_progress;
  detect::ChangeArea area;
  std::string_view snapshot_command;
  std::string_view current_copy;
  std::string_view baseline;
  Comparison compare;
};

// The Win.ini, System.ini, Windows directory and Windows\system directory scans, in the order
// they run.
std::span<const FileScan> file_scans();

// Banner, report header, snapshot, comparison, end-of-report line, no-change check, pause and
// clearing of one scan.
void run_file_scan(RunState& state, const FileScan& scan);

}  // namespace ombrelix::run
