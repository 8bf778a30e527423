#include "run/snapshot_comparison.h"

#include "platform/files_kept_open.h"

namespace ombrelix::run {

void compare_snapshot(RunState& state, std::string_view current_copy, std::string_view baseline,
                      Comparison compare) {
  platform::Services& services = state.services;
  services.open_input(current_copy, detect::kCurrentCopyNumber);
  services.open_input(baseline, detect::kBaselineNumber);
  const auto search = detect::make_baseline_search(services, baseline);
  {
    const platform::FilesKeptOpen logs_between_records(services);
    compare(state, *search);
  }
  services.close(detect::kCurrentCopyNumber);
  services.close(detect::kBaselineNumber);
  services.set_colour(0, 0);
  state.progress.wipe();
}

}  // namespace ombrelix::run
