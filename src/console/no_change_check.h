#pragma once

#include <string_view>

#include "platform/services.h"

namespace ombrelix::console {

// Reads exactly the first two lines of a scan's run log (as file 1) and shows the no-changes
// notice for each that begins with "end of report". A run log this run began holds at least
// its header and end-of-report line, so the end of the file is never tested.
void no_change_check(platform::Services& services, std::string_view run_log);

}  // namespace ombrelix::console
