#include "console/report_viewer.h"

#include <array>
#include <string>
#include <string_view>

#include "console/panels.h"
#include "detect/windows9x_probe.h"
#include "store/store_paths.h"

namespace ombrelix::console {
namespace {

constexpr std::string_view kEndOfReport = "end of report";

constexpr int kFirstPageRow = 5;
constexpr int kLastPageRow = 18;
constexpr int kLineColumn = 10;
constexpr std::size_t kLineWidth = 62;  // columns 10-71
constexpr int kLineColour = 10;

// A run log and the two file numbers it is read under: one for the findings test, one for
// showing it.
struct RunLog {
  std::string_view path;
  int test_number;
  int show_number;
  bool cleared_after;  // the panel is cleared right after its last key pause
};

constexpr std::array<RunLog, 4> kFileScanLogs = {{
    {store::kWindowsRunLog, 50, 60, false},
    {store::kSystemRunLog, 65, 70, true},
    {store::kWinIniRunLog, 75, 80, false},
    {store::kSystemIniRunLog, 78, 79, false},
}};
constexpr RunLog kRegistryLog{store::kRegistryRunLog, 85, 90, false};

// Rows 12 and 18 hold the last scan's banner and notices; printed black on black these
// words leave only black cells behind.
void blank_banner_rows(platform::Services& services) {
  services.set_colour(0, 0);
  services.move_cursor(12, 33);
  services.print("    cancella     ");
  services.move_cursor(18, 26);
  services.print("cancella la scritta in basso  ");
}

bool is_end_of_report(std::string_view line) {
  return line.substr(0, kEndOfReport.size()) == kEndOfReport;
}

// A run log begins with its report header; when one of its first two lines is the
// end-of-report line, the scan found nothing. Both lines are read without asking for the
// end: a run log always has them.
bool holds_findings(platform::Services& services, const RunLog& log) {
  services.open_input(log.path, log.test_number);
  const bool empty = is_end_of_report(services.read_line(log.test_number)) ||
                     is_end_of_report(services.read_line(log.test_number));
  services.close(log.test_number);
  return !empty;
}

void show_pages(platform::Services& services, const RunLog& log) {
  inner_panel_clear(services);
  services.open_input(log.path, log.show_number);
  int page_row = kFirstPageRow;
  while (!services.at_end(log.show_number)) {
    const std::string line = services.read_line(log.show_number);
    services.set_colour(kLineColour, 0);
    services.move_cursor(page_row, kLineColumn);
    services.print(std::string_view(line).substr(0, kLineWidth));
    if (page_row++ == kLastPageRow) {
      page_row = kFirstPageRow;
      key_pause(services);
      inner_panel_clear(services);
    }
  }
  services.close(log.show_number);
  key_pause(services);
  if (log.cleared_after)
    inner_panel_clear(services);
}

void show_log(platform::Services& services, const RunLog& log) {
  if (holds_findings(services, log))
    show_pages(services, log);
}

bool system_is_windows9x(platform::Services& services) {
  services.run_command(store::kVersionCommand);
  services.open_input(store::kVersionText, detect::kVersionFileNumber);
  return detect::windows9x_probe(services);
}

}  // namespace

void show_report_viewer(platform::Services& services) {
  blank_banner_rows(services);
  for (const RunLog& log : kFileScanLogs)
    show_log(services, log);
  if (system_is_windows9x(services))
    show_log(services, kRegistryLog);
  inner_panel_clear(services);
}

}  // namespace ombrelix::console
