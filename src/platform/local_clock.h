#pragma once

#include "platform/device.h"

namespace ombrelix::platform {

// The host's local date and time of day, to the hundredth of a second.
LocalTime local_time_now();

}  // namespace ombrelix::platform
