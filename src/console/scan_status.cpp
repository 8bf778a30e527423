/*
 * Draws and blanks the scans' messages at fixed screen places through the platform services. A
 * file scan calls show_scan_start before it and clear_after_scan after its pause; the registry
 * scan has its own pair of screens, which first blank the banner and notice rows. During a scan
 * the comparison calls back into ChangesFoundNotice or ChangeCounters, which repaint in place and
 * keep no counts of their own. no_change_check then reads the run log.
 */
#include "console/scan_status.h"

#include <string>

#include "console/panels.h"
#include "logs/log_records.h"

namespace ombrelix::console {
namespace {

constexpr int kBannerRow = 10;
constexpr int kBannerForeground = 10;
constexpr int kScanningRow = 12;
constexpr int kScanningColumn = 33;
constexpr int kScanningForeground = 12;
constexpr std::string_view kScanningText = "    scanning     ";

constexpr int kRegistryBannerColumn = 29;
constexpr std::string_view kDetectedBanner = " Windows 95\\98 detected           ";
constexpr std::string_view kRegistryBanner = " Windows 95\\98 registry           ";
// Twice the 17 characters of the scanning text: columns 33 to 66 are blanked.
constexpr std::size_t kScanningBlankWidth = 34;

constexpr int kRunLogNumber = 1;
constexpr int kLinesRead = 2;

constexpr int kNoticeRow = 18;
constexpr int kNoticeForeground = 11;

constexpr int kCounterForeground = 12;
constexpr int kHeadingRow = 14;
constexpr int kNewFilesRow = 15;
constexpr int kSizeVariationRow = 16;
constexpr std::string_view kNewFilesLabel = "new files or changes =";
constexpr std::string_view kSizeVariationLabel = "size variation =";

void draw_banner(platform::Services& services, int column, std::string_view text) {
  draw(services, kBannerForeground, 0, kBannerRow, column, text);
}

void draw_scanning(platform::Services& services) {
  draw(services, kScanningForeground, 0, kScanningRow, kScanningColumn, kScanningText);
}

// Black on black, so the 45 blanks erase columns 20 to 64 when a place starts at column 20; a
// place at column 27 reaches 71.
void clear_places(platform::Services& services, std::span<const ScreenPlace> places) {
  services.set_colour(0, 0);
  for (const ScreenPlace& place : places) {
    services.move_cursor(place.row, place.column);
    services.print(kBannerBlank);
  }
}

void clear_banner_and_notice(platform::Services& services) {
  clear_places(services, kBannerAndNotice);
}

}  // namespace

void show_scan_start(platform::Services& services, const ScanBanner& banner) {
  draw_banner(services, banner.column, banner.text);
  draw_scanning(services);
  scan_panel(services);
}

// Without places nothing is called, so a banner with no clearings also leaves the current colour
// alone.
void clear_after_scan(platform::Services& services, const ScanBanner& banner) {
  if (!banner.clearings.empty())
    clear_places(services, banner.clearings);
}

void show_windows9x_detected(platform::Services& services) {
  clear_banner_and_notice(services);
  draw_banner(services, kRegistryBannerColumn, kDetectedBanner);
  draw(services, 0, 0, kScanningRow, kScanningColumn, std::string(kScanningBlankWidth, ' '));
}

void show_registry_scan_start(platform::Services& services) {
  clear_banner_and_notice(services);
  // The clearings can stay empty, since show_scan_start does not read them.
  show_scan_start(services, {kRegistryBannerColumn, kRegistryBanner, {}});
}

void ChangesFoundNotice::changed_line_found() {
  services_.set_colour(kNoticeForeground, 0);
  services_.move_cursor(kNoticeRow, place_.column);
  services_.print(place_.text);
}

void ChangeCounters::show_heading_and_new_files(float new_or_changed) {
  services_.set_colour(kCounterForeground, 0);
  services_.move_cursor(kHeadingRow, place_.column);
  services_.print(place_.heading);
  services_.move_cursor(kNewFilesRow, place_.column);
  // No cursor move separates label and count, so the number follows where the label ended.
  services_.print(kNewFilesLabel, false);
  services_.print_number(new_or_changed);
}

void ChangeCounters::new_file_counted(const detect::DirectoryCounts& counts) {
  show_heading_and_new_files(counts.new_or_changed);
}

// Repaints the heading and new-files rows first, and relies on the colour set there for row 16.
void ChangeCounters::size_variation_counted(const detect::DirectoryCounts& counts) {
  show_heading_and_new_files(counts.new_or_changed);
  services_.move_cursor(kSizeVariationRow, place_.column);
  services_.print(kSizeVariationLabel, false);
  services_.print_number(counts.size_variations);
}

void no_change_check(platform::Services& services, std::string_view run_log) {
  services.open_input(run_log, kRunLogNumber);
  // Both lines are read even when the first already matches, since the loop has no early exit.
  for (int line = 0; line < kLinesRead; ++line) {
    if (logs::begins_with_end_of_report(services.read_line(kRunLogNumber)))
      no_changes_notice(services);
  }
  services.close(kRunLogNumber);
}

}  // namespace ombrelix::console
