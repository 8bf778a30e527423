/*
 * Answers the batch device's clock question with the real local time.
 */
#include "platform/batch_device.h"

#include "platform/local_clock.h"

namespace ombrelix::platform {

LocalTime BatchDevice::now() {
  return local_time_now();
}

}  // namespace ombrelix::platform
