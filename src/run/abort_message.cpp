/*
 * Puts the abort message together from one set of words in two ways: drawn at a fixed place in the
 * inner panel and held there, or returned as a string for output without a screen.
 */
#include "run/abort_message.h"

#include <string>

#include "console/glyphs.h"
#include "console/panels.h"
#include "platform/number_form.h"

namespace ombrelix::run {
namespace {

constexpr int kMessageRow = 10;
constexpr int kMessageColumn = 24;
constexpr int kMessageColour = 11;
constexpr int kShownSeconds = 10;
constexpr std::string_view kAfter = "detected";

// Neither this text nor kAfter has a space beside the number: in "n° 53 detected" both spaces come
// from the number's own form.
std::string text_before_number() {
  return std::string("Program aborted. Error n") + console::kDegree;
}

}  // namespace

void show_abort_message(platform::Services& services, int error_number) {
  console::inner_panel_clear(services);
  console::scan_panel(services);
  services.move_cursor(kMessageRow, kMessageColumn);
  services.set_colour(kMessageColour, 0);
  services.print(text_before_number(), false);
  services.print_number(error_number, false);
  services.print(kAfter);
  services.pause(kShownSeconds);
}

std::string abort_message_text(int error_number) {
  return text_before_number() + platform::number_form(error_number) + std::string(kAfter);
}

}  // namespace ombrelix::run
