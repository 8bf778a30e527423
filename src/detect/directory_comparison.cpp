#include "detect/directory_comparison.h"

#include <string>

#include "detect/change_counters.h"
#include "detect/listing_line.h"
#include "logs/log_records.h"

namespace ombrelix::detect {
namespace {

void report_new_entry(run::RunState& state, const DirectoryScan& scan, run::DirectoryCounts& counts,
                      std::string_view key) {
  if (!key.empty()) {
    logs::write_new_file(state.services, scan.logs, scan.new_file_numbers, key);
    show_new_file_counters(state.services, {scan.counter_column, scan.counter_heading},
                           counts.new_or_changed + 1);
  }
  // An empty line counts although nothing is written or shown for it.
  counts.new_or_changed += 1;
}

void test_size(run::RunState& state, const DirectoryScan& scan, run::DirectoryCounts& counts,
               std::string_view current_line, std::string_view baseline_line) {
  const std::string_view current_size = size_field(current_line);
  const std::string_view baseline_size = size_field(baseline_line);
  if (!is_watched_extension(extension_field(current_line)) || current_size == baseline_size)
    return;
  logs::write_size_variation(state.services, scan.logs, scan.size_variation_numbers,
                             listing_key(current_line), baseline_size, current_size);
  show_size_variation_counters(state.services, {scan.counter_column, scan.counter_heading},
                               counts.new_or_changed, counts.size_variations + 1);
  counts.size_variations += 1;
}

}  // namespace

void compare_directory_listing(run::RunState& state, const DirectoryScan& scan,
                               BaselineSearch& baseline) {
  platform::Services& services = state.services;
  run::DirectoryCounts& counts = state.*scan.counts;
  while (!services.at_end(kCurrentCopyNumber)) {
    state.progress.tick();
    const std::string current_line = services.read_line(kCurrentCopyNumber);
    const std::string_view key = listing_key(current_line);
    if (const auto baseline_line = baseline.find(key, kListingKeyWidth)) {
      test_size(state, scan, counts, current_line, *baseline_line);
    } else {
      report_new_entry(state, scan, counts, key);
      baseline.start_over();
    }
    state.progress.step();
  }
}

}  // namespace ombrelix::detect
