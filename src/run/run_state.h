#pragma once

#include "console/progress_bar.h"
#include "platform/services.h"

namespace ombrelix::run {

// The two counts each watched directory keeps during a run. Single precision, like every
// count of the program; shown on screen only.
struct DirectoryCounts {
  float new_or_changed = 0;
  float size_variations = 0;
};

// Everything a run owns from its start to its end; nothing of it is saved.
struct RunState {
  explicit RunState(platform::Services& services_in)
      : services(services_in), progress(services_in) {}

  platform::Services& services;
  console::ProgressBar progress;
  DirectoryCounts windows;
  DirectoryCounts system;
};

}  // namespace ombrelix::run
