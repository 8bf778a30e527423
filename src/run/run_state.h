#pragma once

#include "console/progress_bar.h"
#include "detect/directory_comparison.h"
#include "detect/reported_lines.h"
#include "platform/services.h"
#include "run/snapshot_listener.h"

namespace ombrelix::run {

// Everything a run owns from its start to its end; nothing of it is saved.
struct RunState {
  explicit RunState(platform::Services& services_in)
      : services(services_in), progress(services_in) {}

  platform::Services& services;
  console::ProgressBar progress;
  detect::DirectoryCounts windows;
  detect::DirectoryCounts system;
  // Told of each compared snapshot, when the run lists its changes; then `reported` collects
  // the lines the comparison under way reports.
  SnapshotListener* snapshot_listener = nullptr;
  detect::ReportedLines* reported = nullptr;
};

}  // namespace ombrelix::run
