/*
 * Looks for the end-of-report line at the top of a run log and shows the no-changes notice where
 * it finds it.
 */
#include "logs/no_change_check.h"

#include "console/panels.h"
#include "logs/log_records.h"

namespace ombrelix::logs {
namespace {

constexpr int kRunLogNumber = 1;
// The header takes the first line, so an end-of-report line in second place means no record came
// between them.
constexpr int kLinesRead = 2;

}  // namespace

bool begins_with_end_of_report(std::string_view line) {
  return line.substr(0, kEndOfReport.size()) == kEndOfReport;
}

void no_change_check(platform::Services& services, std::string_view run_log) {
  services.open_input(run_log, kRunLogNumber);
  for (int line = 0; line < kLinesRead; ++line) {
    if (begins_with_end_of_report(services.read_line(kRunLogNumber)))
      console::no_changes_notice(services);
  }
  services.close(kRunLogNumber);
}

}  // namespace ombrelix::logs
