#pragma once

#include <string_view>

#include "detect/baseline_search.h"
#include "detect/line_progress.h"
#include "detect/reported_lines.h"
#include "logs/scan_logs.h"
#include "platform/services.h"

namespace ombrelix::detect {

// Where a line comparison shows each changed line it finds, as it shows how far it has read
// on its LineProgress. The scan's changes-found notice is one.
class ChangedLineDisplay {
 public:
  virtual ~ChangedLineDisplay() = default;
  virtual void changed_line_found() = 0;
};

// What a line-by-line comparison writes its records to.
struct LineScan {
  logs::ScanLogs logs;
};

// Tells which current lines are looked for in the baseline at all.
using ComparedLineTest = bool (*)(std::string_view line);

// Reads the current copy (file 1) to its end, one progress tick before and one progress step
// after each line. Every compared line that the forward search does not find gets a
// changed-line record, then is shown on `found`, and the search starts over from the
// baseline's first line. Lines that are not compared leave the baseline untouched. The number of
// each line that got a record goes to `reported`, when given.
void compare_lines(platform::Services& services, LineProgress& progress, ChangedLineDisplay& found,
                   const LineScan& scan, BaselineSearch& baseline, ComparedLineTest is_compared,
                   ReportedLines* reported = nullptr);

}  // namespace ombrelix::detect
