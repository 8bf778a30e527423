/*
 * Draws what a run leaves on the screen, and gives the abort message as plain text too. The
 * screens lay down their panels before the text that goes on them. The two forms of the abort
 * message share one wording.
 */
#include "console/end_screens.h"

#include <string>

#include "console/panels.h"
#include "console/scan_status.h"
#include "platform/error.h"
#include "platform/number_form.h"

namespace ombrelix::console {
namespace {

constexpr int kMessageRow = 10;
constexpr int kMessageColumn = 24;
constexpr int kMessageColour = 11;
constexpr int kShownSeconds = 10;
// The spaces around the number are not in these texts; they come with the number's own form.
constexpr std::string_view kAfter = "detected";

std::string text_before_number() {
  return std::string("Program aborted. Error n") + kDegree;
}

}  // namespace

void show_final_screen(platform::Services& services) {
  result_panel(services);
  draw(services, 4, 0, 5, 10, run_of(kHorizontal, 62));
  draw(services, 0, 0, 10, 22, kBannerBlank);
  draw(services, 12, 0, 10, 32, "Scanning complete.");
  draw(services, 4, 0, 12, 23, "Log files saved to c:\\windows\\ombrelix");
  draw(services, 12, 0, 20, 11, kDonationLine);
}

void show_abort_message(platform::Services& services, int error_number) {
  inner_panel_clear(services);
  scan_panel(services);
  services.move_cursor(kMessageRow, kMessageColumn);
  services.set_colour(kMessageColour, 0);
  // The message goes out in three prints: false keeps the line open so that they run on, and the
  // last one ends it.
  services.print(text_before_number(), false);
  services.print_number(error_number, false);
  services.print(kAfter);
  services.pause(kShownSeconds);
}

std::string abort_message_text(int error_number) {
  return text_before_number() + platform::number_form(error_number) + std::string(kAfter);
}

void show_uncaught_error(platform::Services& services, int number) {
  if (services.screen().cursor_column() != 1)
    services.print("", true);
  services.print(platform::error_text(number), false);
}

}  // namespace ombrelix::console
