#pragma once

#include <string>
#include <string_view>

#include "console/change_list_json.h"
#include "run/snapshot_listener.h"

namespace ombrelix::run {

// The complete change list of a run (ombrelix --batch --json): each compared snapshot is read
// again, baseline and current copy, right after its comparison, and its changes are kept as
// lines of JSON, reported or not, until the report is due.
class ChangeListReport : public SnapshotListener {
 public:
  void compared(platform::Services& services, const ComparedSnapshot& snapshot) override;

  // One JSON object per line, each ended by a line end, in the order of the scans.
  const std::string& change_lines() const { return lines_; }
  // The summary line (without its line end).
  std::string summary_line(std::string_view run_end, int exit_status) const {
    return tally_.summary_json(run_end, exit_status);
  }

 private:
  std::string lines_;
  console::ChangeTally tally_;
};

}  // namespace ombrelix::run
