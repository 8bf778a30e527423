#include "console/run_logs.h"

#include "logs/log_records.h"

namespace ombrelix::console {
// Both lines are read without asking for the end: a run log always has them.
bool holds_findings(platform::Services& services, const RunLog& log) {
  services.open_input(log.path, log.test_number);
  const bool empty = logs::begins_with_end_of_report(services.read_line(log.test_number)) ||
                     logs::begins_with_end_of_report(services.read_line(log.test_number));
  services.close(log.test_number);
  return !empty;
}

}  // namespace ombrelix::console
