#pragma once

#include "platform/device.h"

namespace ombrelix::platform {

// The device of a run for scripts: nothing is shown, pauses end at once, and every wait for a
// key is answered at once with a blank, so a run never needs a terminal or a user. The clock
// is the local time, as in the records of an interactive run.
class BatchDevice : public Device {
 public:
  void present(const ScreenModel&, bool) override {}
  std::optional<Key> take_key() override { return Key::character_key(' '); }
  void idle() override {}
  void wait_for_key() override {}
  void pause(int) override {}
  LocalTime now() override;
  void bell() override {}
};

}  // namespace ombrelix::platform
