#pragma once

#include "platform/services.h"

namespace ombrelix::run {

// Creates the store folder and fills it with the first snapshots and baselines.
void first_run_setup(platform::Services& services);

}  // namespace ombrelix::run
