#pragma once

#include "platform/services.h"

namespace ombrelix::run {

// "Program aborted. Error n° 53 detected" in the status panel, shown for 10 seconds.
void show_abort_message(platform::Services& services, int error_number);

}  // namespace ombrelix::run
