#pragma once

#include <optional>
#include <vector>

#include "platform/key.h"
#include "platform/screen_model.h"
#include "support/test_device.h"

namespace ombrelix::testing {

// The test device that also keeps a copy of the screen as it was at each pause and at each key
// taken: what the user sees while the program waits. It knows the screen from the first
// present, or from the start once told to watch one. With `answer_every_poll` every poll gets
// a key at once, so each key pause ends on its first poll and no script is needed.
class ScreenRecordingDevice : public platform::TestDevice {
 public:
  using TestDevice::TestDevice;
  void watch(const platform::ScreenModel& screen) { screen_ = &screen; }

  void present(const platform::ScreenModel& screen, bool urgent) override {
    screen_ = &screen;
    TestDevice::present(screen, urgent);
  }
  std::optional<platform::Key> take_key() override {
    std::optional<platform::Key> key =
        answer_every_poll ? platform::Key::character_key(' ') : TestDevice::take_key();
    if (key && screen_ != nullptr)
      screens_at_keys.push_back(*screen_);
    return key;
  }
  void wait_for_key() override {
    if (!answer_every_poll)
      TestDevice::wait_for_key();
  }
  void pause(int seconds) override {
    if (screen_ != nullptr)
      screens_at_pauses.push_back(*screen_);
    TestDevice::pause(seconds);
  }

  bool answer_every_poll = false;
  std::vector<platform::ScreenModel> screens_at_keys;
  std::vector<platform::ScreenModel> screens_at_pauses;

 private:
  const platform::ScreenModel* screen_ = nullptr;
};

}  // namespace ombrelix::testing
