#pragma once

#include <string_view>

#include "detect/change.h"
#include "detect/reported_lines.h"
#include "platform/services.h"

namespace ombrelix::run {

// A snapshot just compared: its current copy and baseline, both still in the store folder and
// closed, and the lines of the current copy that the comparison wrote a record for.
struct ComparedSnapshot {
  detect::ChangeArea area;
  std::string_view current_copy;
  std::string_view baseline;
  const detect::ReportedLines& reported;
};

// Told of each snapshot right after its comparison, before anything replaces the baseline
// (the registry's is rotated right after): a run that lists changes reads them there.
class SnapshotListener {
 public:
  virtual ~SnapshotListener() = default;
  virtual void compared(platform::Services& services, const ComparedSnapshot& snapshot) = 0;
};

}  // namespace ombrelix::run
