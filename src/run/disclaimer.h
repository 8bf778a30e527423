#pragma once

#include "platform/services.h"

namespace ombrelix::run {

// Shows the disclaimer in the inner panel and waits for one key; a key already waiting is
// the answer at once. True when the answer is anything but Escape.
bool disclaimer_accepted(platform::Services& services);

}  // namespace ombrelix::run
