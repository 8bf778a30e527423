#pragma once

#include <string>

#include "platform/services.h"

namespace ombrelix::run {

// "Program aborted. Error n° 53 detected" in the status panel, shown for 10 seconds.
void show_abort_message(platform::Services& services, int error_number);

// The same message as one line of code page 437 text, without the screen's layout.
std::string abort_message_text(int error_number);

}  // namespace ombrelix::run
