/*
 * Walks the run logs in one fixed order for two entry points: given a stream, a log with findings
 * is also copied to it; given null, it is only tested. The registry log comes last, and only when
 * the Windows 9x probe says yes.
 */
#include "console/report_text.h"

#include "console/run_logs.h"
#include "detect/windows9x_probe.h"
#include "platform/cp437.h"

namespace ombrelix::console {
namespace {

void write_log(platform::Services& services, const RunLog& log, std::ostream& out) {
  services.open_input(log.path, log.show_number);
  while (!services.at_end(log.show_number))
    out << platform::cp437_line_to_utf8(services.read_line(log.show_number)) << '\n';
  services.close(log.show_number);
}

bool write_if_found(platform::Services& services, const RunLog& log, std::ostream* out) {
  if (!holds_findings(services, log))
    return false;
  if (out)
    write_log(services, log, *out);
  return true;
}

bool go_through_report(platform::Services& services, std::ostream* out) {
  bool found = false;
  // The call stands left of || so that it runs for each log; the other way round, the first find
  // would short-circuit the rest.
  for (const RunLog& log : kFileScanLogs)
    found = write_if_found(services, log, out) || found;
  if (detect::system_is_windows9x(services))
    found = write_if_found(services, kRegistryLog, out) || found;
  return found;
}

}  // namespace

bool write_report_text(platform::Services& services, std::ostream& out) {
  return go_through_report(services, &out);
}

bool report_holds_findings(platform::Services& services) {
  return go_through_report(services, nullptr);
}

}  // namespace ombrelix::console
