#pragma once

#include "platform/services.h"

namespace ombrelix::run {

// What the program shows for an error that no trap caught: the error's text on a new line at
// the cursor (a line end first, unless the cursor already stands in column 1).
void show_uncaught_error(platform::Services& services, int number);

}  // namespace ombrelix::run
