#pragma once

#include "console/progress_bar.h"
#include "detect/directory_counts.h"
#include "platform/services.h"

namespace ombrelix::run {

// Everything a run owns from its start to its end; nothing of it is saved.
struct RunState {
  explicit RunState(platform::Services& services_in)
      : services(services_in), progress(services_in) {}

  platform::Services& services;
  console::ProgressBar progress;
  detect::DirectoryCounts windows;
  detect::DirectoryCounts system;
};

}  // namespace ombrelix::run
