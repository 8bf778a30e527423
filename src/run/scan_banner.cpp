/*
 * Draws and wipes the status panel's banner texts at the positions set in the header.
 */
#include "run/scan_banner.h"

#include "console/panels.h"

namespace ombrelix::run {
namespace {

constexpr int kBannerForeground = 10;
constexpr int kScanningForeground = 12;

}  // namespace

void draw_banner(platform::Services& services, int column, std::string_view text) {
  console::draw(services, kBannerForeground, 0, kBannerRow, column, text);
}

void draw_scanning(platform::Services& services) {
  console::draw(services, kScanningForeground, 0, kScanningRow, kScanningColumn, kScanningText);
}

void clear_banner_and_notice(platform::Services& services) {
  // The blanks print in the current colour, so it is set before the loop; row 12 with the scanning
  // text is not wiped here.
  services.set_colour(0, 0);
  for (const int row : {kBannerRow, kNoticeRow}) {
    services.move_cursor(row, kClearingColumn);
    services.print(kBannerBlank);
  }
}

}  // namespace ombrelix::run
