#pragma once

#include "platform/services.h"

namespace ombrelix::console {

// Shows the run logs that hold findings, 14 lines a page, before they are deleted.
void show_report_viewer(platform::Services& services);

}  // namespace ombrelix::console
