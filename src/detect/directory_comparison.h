#pragma once

#include <string_view>

#include "detect/baseline_search.h"
#include "detect/directory_counts.h"
#include "detect/line_progress.h"
#include "detect/reported_lines.h"
#include "logs/scan_logs.h"
#include "platform/services.h"

namespace ombrelix::detect {

// One watched directory: its logs, the file numbers of its two kinds of record and where its
// change counters stand on the screen.
struct DirectoryScan {
  logs::ScanLogs logs;
  logs::LogNumbers new_file_numbers;
  logs::LogNumbers size_variation_numbers;
  int counter_column;
  std::string_view counter_heading;
};

inline constexpr DirectoryScan kWindowsDirectoryScan{
    logs::kWindowsLogs, {3, 4}, {6, 7}, 12, "Changes found in Windows  "};
inline constexpr DirectoryScan kSystemDirectoryScan{
    logs::kSystemLogs, {8, 9}, {9, 10}, 43, "Changes found in Win\\system"};

// Compares a listing taken now (file 1) with the baseline listing (file 2) by listing key. A
// key the forward search does not find is a new file or change; a found key of a watched file
// whose size field differs is a size variation. Raises the directory's counts and repaints its
// change counters with every finding. The number of each line that got a record goes to
// `reported`, when given.
void compare_directory_listing(platform::Services& services, LineProgress& progress,
                               const DirectoryScan& scan, DirectoryCounts& counts,
                               BaselineSearch& baseline, ReportedLines* reported = nullptr);

}  // namespace ombrelix::detect
