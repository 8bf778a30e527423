#include "detect/line_comparison.h"

#include <string>

#include "logs/log_records.h"

namespace ombrelix::detect {

void compare_lines(run::RunState& state, const LineScan& scan, BaselineSearch& baseline,
                   ComparedLineTest is_compared) {
  platform::Services& services = state.services;
  while (!services.at_end(kCurrentCopyNumber)) {
    state.progress.tick();
    const std::string current_line = services.read_line(kCurrentCopyNumber);
    if (is_compared(current_line) && !baseline.find(current_line, kWholeLine)) {
      logs::write_changed_line(services, scan.logs, current_line);
      show_changes_found(services, scan.notice);
      baseline.start_over();
    }
    state.progress.step();
  }
}

}  // namespace ombrelix::detect
