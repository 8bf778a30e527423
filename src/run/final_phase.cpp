#include "run/final_phase.h"

#include <span>
#include <string>

#include "console/glyphs.h"
#include "console/panels.h"
#include "platform/termination.h"
#include "run/scan_banner.h"
#include "store/store_paths.h"

namespace ombrelix::run {
namespace {

constexpr int kPauseBeforeReport = 1;
constexpr int kPauseAtEnd = 2;

void run_commands(platform::Services& services, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines)
    services.run_command(line);
}

void draw_final_screen(platform::Services& services) {
  console::result_panel(services);
  console::draw(services, 4, 0, 5, 10, console::run_of(console::kHorizontal, 62));
  console::draw(services, 0, 0, 10, 22, kBannerBlank);
  console::draw(services, 12, 0, 10, 32, "Scanning complete.");
  console::draw(services, 4, 0, 12, 23, "Log files saved to c:\\windows\\ombrelix");
  console::draw(services, 12, 0, 20, 11, console::kDonationLine);
}

}  // namespace

void run_final_phase(platform::Services& services, RunFrontEnd& front_end) {
  services.pause(kPauseBeforeReport);
  front_end.show_report(services);
  run_commands(services, store::kRunCleanup);
  draw_final_screen(services);
  // Taken after the whole report was shown: the next run compares with the state as it is now.
  // The baselines are deleted first and written again after; cut in between, the refresh would
  // leave a store that every later run aborts on, so a request to end the program waits.
  {
    const platform::TerminationHold hold;
    run_commands(services, store::kBaselineRefresh);
  }
  services.pause(kPauseAtEnd);
}

}  // namespace ombrelix::run
