/*
 * Reads the current listing once and looks each line's key up in the baseline. A hit goes to
 * test_size and a miss to report_new_entry; when there is something to record, both write the log
 * record first, then show the counts, then raise them. What they return decides whether the line
 * number is noted.
 */
#include "detect/directory_comparison.h"

#include <string>

#include "detect/line_fields.h"
#include "logs/log_records.h"

namespace ombrelix::detect {
namespace {

// True when a record was written.
bool report_new_entry(platform::Services& services, DirectoryCountsDisplay& counted,
                      const DirectoryScan& scan, DirectoryCounts& counts, std::string_view key) {
  const bool written = !key.empty();
  if (written) {
    logs::write_new_file(services, scan.logs, scan.new_file_numbers, key);
    counted.new_file_counted({counts.new_or_changed + 1, counts.size_variations});
  }
  // An empty line counts although nothing is written or shown for it.
  counts.new_or_changed += 1;
  return written;
}

// True when a record was written.
bool test_size(platform::Services& services, DirectoryCountsDisplay& counted,
               const DirectoryScan& scan, DirectoryCounts& counts, std::string_view current_line,
               std::string_view baseline_line) {
  const std::string_view current_size = size_field(current_line);
  const std::string_view baseline_size = size_field(baseline_line);
  // The key already takes in characters 14-19, the start of the size, so a found line can differ
  // only in characters 20-27 of this field; a difference further left makes the key miss and
  // counts as new or changed. Sizes are compared as text, blanks and separators included.
  if (!is_watched_extension(extension_field(current_line)) || current_size == baseline_size)
    return false;
  logs::write_size_variation(services, scan.logs, scan.size_variation_numbers,
                             listing_key(current_line), baseline_size, current_size);
  counted.size_variation_counted({counts.new_or_changed, counts.size_variations + 1});
  counts.size_variations += 1;
  return true;
}

}  // namespace

void compare_directory_listing(platform::Services& services, LineProgress& progress,
                               DirectoryCountsDisplay& counted, const DirectoryScan& scan,
                               DirectoryCounts& counts, BaselineSearch& baseline,
                               ReportedLines* reported) {
  std::string current_line;
  for (std::size_t number = 0; !services.at_end(kCurrentCopyNumber); ++number) {
    progress.tick();
    services.read_line(kCurrentCopyNumber, current_line);
    // A view into current_line, valid only until the next line is read into it.
    const std::string_view key = listing_key(current_line);
    bool written = false;
    if (const auto baseline_line = baseline.find(key, kListingKeyWidth)) {
      written = test_size(services, counted, scan, counts, current_line, *baseline_line);
    } else {
      written = report_new_entry(services, counted, scan, counts, key);
      // A miss has run the search to the baseline's end; without this, later keys would miss too.
      baseline.start_over();
    }
    if (written && reported)
      reported->note(number);
    progress.step();
  }
}

}  // namespace ombrelix::detect
