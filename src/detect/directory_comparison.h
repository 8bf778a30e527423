#pragma once

#include <string_view>

#include "detect/baseline_search.h"
#include "detect/line_progress.h"
#include "detect/reported_lines.h"
#include "logs/scan_logs.h"
#include "platform/services.h"

namespace ombrelix::detect {

// The two counts each watched directory keeps during a run. Single precision, like every
// count of the program; shown on screen only.
struct DirectoryCounts {
  float new_or_changed = 0;
  float size_variations = 0;
};

// One watched directory: its logs and the file numbers of its two kinds of record.
struct DirectoryScan {
  logs::ScanLogs logs;
  logs::LogNumbers new_file_numbers;
  logs::LogNumbers size_variation_numbers;
};

inline constexpr DirectoryScan kWindowsDirectoryScan{logs::kWindowsLogs, {3, 4}, {6, 7}};
inline constexpr DirectoryScan kSystemDirectoryScan{logs::kSystemLogs, {8, 9}, {9, 10}};

// Where a directory comparison shows its counts each time a finding raises one, as it shows
// how far it has read on its LineProgress. The counts come as they stand with that finding,
// just before they are raised. The directory's change counters are one.
class DirectoryCountsDisplay {
 public:
  virtual ~DirectoryCountsDisplay() = default;
  virtual void new_file_counted(const DirectoryCounts& counts) = 0;
  virtual void size_variation_counted(const DirectoryCounts& counts) = 0;
};

// Compares a listing taken now (file 1) with the baseline listing (file 2) by listing key. A
// key the forward search does not find is a new file or change; a found key of a watched file
// whose size field differs is a size variation. Shows each finding that has a record on
// `counted`, then raises the directory's counts. The number of each line that got a record goes to
// `reported`, when given.
void compare_directory_listing(platform::Services& services, LineProgress& progress,
                               DirectoryCountsDisplay& counted, const DirectoryScan& scan,
                               DirectoryCounts& counts, BaselineSearch& baseline,
                               ReportedLines* reported = nullptr);

}  // namespace ombrelix::detect
