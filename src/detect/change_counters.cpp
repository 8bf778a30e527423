/*
 * Paints a directory's change counters at a fixed column, with the counts passed in by the caller
 * and none kept here. Both entry points share one helper for the heading and the new-or-changed
 * row, so a size variation repaints those before adding its own row.
 */
#include "detect/change_counters.h"

namespace ombrelix::detect {
namespace {

constexpr int kCounterForeground = 12;
constexpr int kHeadingRow = 14;
constexpr int kNewFilesRow = 15;
constexpr int kSizeVariationRow = 16;
constexpr std::string_view kNewFilesLabel = "new files or changes =";
constexpr std::string_view kSizeVariationLabel = "size variation =";

void show_heading_and_new_files(platform::Services& services, const CounterPlace& place,
                                float new_or_changed) {
  services.set_colour(kCounterForeground, 0);
  services.move_cursor(kHeadingRow, place.column);
  services.print(place.heading);
  services.move_cursor(kNewFilesRow, place.column);
  // The number is printed without another cursor move, so it follows where the label ended.
  services.print(kNewFilesLabel, false);
  services.print_number(new_or_changed);
}

}  // namespace

void show_new_file_counters(platform::Services& services, const CounterPlace& place,
                            float new_or_changed) {
  show_heading_and_new_files(services, place, new_or_changed);
}

void show_size_variation_counters(platform::Services& services, const CounterPlace& place,
                                  float new_or_changed, float size_variations) {
  show_heading_and_new_files(services, place, new_or_changed);
  // Still in the colour the helper set.
  services.move_cursor(kSizeVariationRow, place.column);
  services.print(kSizeVariationLabel, false);
  services.print_number(size_variations);
}

}  // namespace ombrelix::detect
