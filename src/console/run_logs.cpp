#include "console/run_logs.h"

#include "detect/windows9x_probe.h"

namespace ombrelix::console {
namespace {

constexpr std::string_view kEndOfReport = "end of report";

bool is_end_of_report(std::string_view line) {
  return line.substr(0, kEndOfReport.size()) == kEndOfReport;
}

}  // namespace

// Both lines are read without asking for the end: a run log always has them.
bool holds_findings(platform::Services& services, const RunLog& log) {
  services.open_input(log.path, log.test_number);
  const bool empty = is_end_of_report(services.read_line(log.test_number)) ||
                     is_end_of_report(services.read_line(log.test_number));
  services.close(log.test_number);
  return !empty;
}

bool system_is_windows9x(platform::Services& services) {
  services.run_command(store::kVersionCommand);
  services.open_input(store::kVersionText, detect::kVersionFileNumber);
  return detect::windows9x_probe(services);
}

}  // namespace ombrelix::console
