/*
 * Blanks the rows the last scan wrote on, then takes the run logs in report order, tests each for
 * findings and pages those that have some through the inner panel, waiting for a key between
 * pages. The registry log follows when the system is Windows 9x, and the panel is left cleared.
 */
#include "console/report_viewer.h"

#include <string>
#include <string_view>

#include "console/panels.h"
#include "console/run_logs.h"
#include "detect/windows9x_probe.h"

namespace ombrelix::console {
namespace {

constexpr int kFirstPageRow = 5;
constexpr int kLastPageRow = 18;
constexpr int kLineColumn = 10;
constexpr std::size_t kLineWidth = 62;  // columns 10-71
constexpr int kLineColour = 10;

// Rows 12 and 18 hold the last scan's banner and notices; printed black on black these
// words leave only black cells behind.
void blank_banner_rows(platform::Services& services) {
  services.set_colour(0, 0);
  services.move_cursor(12, 33);
  services.print("    cancella     ");
  services.move_cursor(18, 26);
  services.print("cancella la scritta in basso  ");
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
    // The row is compared before it is raised: the 14th line lands on row 18, so the page turns
    // and the next line starts at row 5.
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

// The findings test closes its own file number before show_pages opens the log again from its
// first line.
void show_log(platform::Services& services, const RunLog& log) {
  if (holds_findings(services, log))
    show_pages(services, log);
}

}  // namespace

void show_report_viewer(platform::Services& services) {
  blank_banner_rows(services);
  for (const RunLog& log : kFileScanLogs)
    show_log(services, log);
  if (detect::system_is_windows9x(services))
    show_log(services, kRegistryLog);
  inner_panel_clear(services);
}

}  // namespace ombrelix::console
