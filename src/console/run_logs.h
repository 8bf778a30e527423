#pragma once

#include <array>
#include <string_view>

#include "platform/services.h"
#include "store/store_paths.h"

namespace ombrelix::console {

// A run log as the change report goes through it, with the two file numbers it is read
// under: one for the findings test, one for showing it.
struct RunLog {
  std::string_view path;
  int test_number;
  int show_number;
  bool cleared_after;  // on the screen, the panel is cleared right after its last key pause
};

// The report's order, which is not the order of the scans.
inline constexpr std::array<RunLog, 4> kFileScanLogs = {{
    {store::kWindowsRunLog, 50, 60, false},
    {store::kSystemRunLog, 65, 70, true},
    {store::kWinIniRunLog, 75, 80, false},
    {store::kSystemIniRunLog, 78, 79, false},
}};
// Shown only on a system whose version text names Windows 95 or 98.
inline constexpr RunLog kRegistryLog{store::kRegistryRunLog, 85, 90, false};

// A run log begins with its report header; when one of its first two lines is the
// end-of-report line, the scan found nothing.
bool holds_findings(platform::Services& services, const RunLog& log);

}  // namespace ombrelix::console
