/*
 * Opens a current copy and its baseline, runs one comparison on them, closes both and hands the
 * result to the snapshot listener. The reported lines gather in a local object that the run state
 * points to meanwhile.
 */
#include "run/snapshot_comparison.h"

#include "platform/files_kept_open.h"

namespace ombrelix::run {

namespace {

// Collects the reported lines of one comparison for the run's snapshot listener.
class ReportedLinesNoted {
 public:
  explicit ReportedLinesNoted(RunState& state) : state_(state) {
    // Without a listener the pointer is left alone and lines_ stays empty.
    if (state.snapshot_listener)
      state.reported = &lines_;
  }
  // Also runs when the comparison throws, so the state keeps no pointer to lines that are gone.
  ~ReportedLinesNoted() { state_.reported = nullptr; }
  ReportedLinesNoted(const ReportedLinesNoted&) = delete;
  ReportedLinesNoted& operator=(const ReportedLinesNoted&) = delete;

  const detect::ReportedLines& lines() const { return lines_; }

 private:
  RunState& state_;
  detect::ReportedLines lines_;
};

}  // namespace

void compare_snapshot(RunState& state, detect::ChangeArea area, std::string_view current_copy,
                      std::string_view baseline, Comparison compare) {
  platform::Services& services = state.services;
  const ReportedLinesNoted reported(state);
  services.open_input(current_copy, detect::kCurrentCopyNumber);
  services.open_input(baseline, detect::kBaselineNumber);
  {
    // The inner block ends the search and the hold on the logs before the two files are closed.
    const auto search = detect::make_baseline_search(services, baseline);
    const platform::FilesKeptOpen logs_between_records(services);
    compare(state, *search);
  }
  services.close(detect::kCurrentCopyNumber);
  services.close(detect::kBaselineNumber);
  state.progress.wipe_after_comparison();
  if (state.snapshot_listener)
    state.snapshot_listener->compared(services, {area, current_copy, baseline, reported.lines()});
}

}  // namespace ombrelix::run
