#pragma once

#include <string_view>

#include "store/store_paths.h"

namespace ombrelix::logs {

// The two logs every scan writes its findings to: the history log that grows across runs and
// the run log that holds only this run and is shown by the report viewer.
struct ScanLogs {
  std::string_view history;
  std::string_view run_log;
};

// The file numbers a record is appended through, history log first.
struct LogNumbers {
  int history;
  int run_log;
};

// Headers, changed-line records and end-of-report lines; files 1 and 2 stay free for the
// comparison that is running.
inline constexpr LogNumbers kRecordNumbers{3, 4};

inline constexpr ScanLogs kWinIniLogs{store::kWinIniHistory, store::kWinIniRunLog};
inline constexpr ScanLogs kSystemIniLogs{store::kSystemIniHistory, store::kSystemIniRunLog};
inline constexpr ScanLogs kWindowsLogs{store::kWindowsHistory, store::kWindowsRunLog};
inline constexpr ScanLogs kSystemLogs{store::kSystemHistory, store::kSystemRunLog};
inline constexpr ScanLogs kRegistryLogs{store::kRegistryHistory, store::kRegistryRunLog};

}  // namespace ombrelix::logs
