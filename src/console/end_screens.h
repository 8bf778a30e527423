#pragma once

#include <string>

#include "platform/services.h"

// The screens a run ends on: the final screen of a complete run, the abort message of one
// that failed, and the text of an error that no trap caught.
namespace ombrelix::console {

// After the cleanup: the result panel, the rule on row 5, "Scanning complete." where the
// banner stood, where the logs are kept, and the donation line.
void show_final_screen(platform::Services& services);

// "Program aborted. Error n° 53 detected" in the status panel, shown for 10 seconds.
void show_abort_message(platform::Services& services, int error_number);

// The same message as one line of code page 437 text, without the screen's layout.
std::string abort_message_text(int error_number);

// The error's text on a new line at the cursor (a line end first, unless the cursor already
// stands in column 1).
void show_uncaught_error(platform::Services& services, int number);

}  // namespace ombrelix::console
