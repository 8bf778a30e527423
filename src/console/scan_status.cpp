#include "console/scan_status.h"

namespace ombrelix::console {
namespace {

constexpr int kNoticeRow = 18;
constexpr int kNoticeForeground = 11;

constexpr int kCounterForeground = 12;
constexpr int kHeadingRow = 14;
constexpr int kNewFilesRow = 15;
constexpr int kSizeVariationRow = 16;
constexpr std::string_view kNewFilesLabel = "new files or changes =";
constexpr std::string_view kSizeVariationLabel = "size variation =";

}  // namespace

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
  services_.print(kNewFilesLabel, false);
  services_.print_number(new_or_changed);
}

void ChangeCounters::new_file_counted(const detect::DirectoryCounts& counts) {
  show_heading_and_new_files(counts.new_or_changed);
}

void ChangeCounters::size_variation_counted(const detect::DirectoryCounts& counts) {
  show_heading_and_new_files(counts.new_or_changed);
  services_.move_cursor(kSizeVariationRow, place_.column);
  services_.print(kSizeVariationLabel, false);
  services_.print_number(counts.size_variations);
}

}  // namespace ombrelix::console
