#pragma once

#include "detect/line_comparison.h"

namespace ombrelix::detect {

inline constexpr LineScan kWinIniScan{logs::kWinIniLogs};
inline constexpr LineScan kSystemIniScan{logs::kSystemIniLogs};

// Compares a settings file's current copy (file 1) with its baseline line by line: every line
// the forward search does not find is new or changed. Removed lines are not reported.
void compare_settings_file(platform::Services& services, LineProgress& progress,
                           ChangedLineDisplay& found, const LineScan& scan,
                           BaselineSearch& baseline, ReportedLines* reported = nullptr);

}  // namespace ombrelix::detect
