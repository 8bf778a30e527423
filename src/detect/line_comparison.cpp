/*
 * Walks the current copy once while the baseline search moves forward beside it. A hit lets the
 * search go on from the matched line, and a miss restarts it, so a line that only moved up past
 * its neighbours can cause a record as well.
 */
#include "detect/line_comparison.h"

#include <string>

#include "logs/log_records.h"

namespace ombrelix::detect {

void compare_lines(platform::Services& services, LineProgress& progress, ChangedLineDisplay& found,
                   const LineScan& scan, BaselineSearch& baseline, ComparedLineTest is_compared,
                   ReportedLines* reported) {
  std::string current_line;
  for (std::size_t number = 0; !services.at_end(kCurrentCopyNumber); ++number) {
    progress.tick();
    services.read_line(kCurrentCopyNumber, current_line);
    if (is_compared(current_line) && !baseline.find(current_line, kWholeLine)) {
      logs::write_changed_line(services, scan.logs, current_line);
      found.changed_line_found();
      if (reported)
        reported->note(number);
      baseline.start_over();
    }
    progress.step();
  }
}

}  // namespace ombrelix::detect
