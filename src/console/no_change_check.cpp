/*
 * Looks for the end-of-report text in the opening lines of a run log and draws the no-changes
 * notice on a match, holding file number 1 only meanwhile.
 */
#include "console/no_change_check.h"

#include "console/panels.h"
#include "logs/log_records.h"

namespace ombrelix::console {
namespace {

constexpr int kRunLogNumber = 1;
constexpr int kLinesRead = 2;

}  // namespace

void no_change_check(platform::Services& services, std::string_view run_log) {
  services.open_input(run_log, kRunLogNumber);
  for (int line = 0; line < kLinesRead; ++line) {
    if (logs::begins_with_end_of_report(services.read_line(kRunLogNumber)))
      no_changes_notice(services);
  }
  services.close(kRunLogNumber);
}

}  // namespace ombrelix::console
