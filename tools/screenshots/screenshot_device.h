#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/device.h"

namespace ombrelix::tools::screenshots {

// The device of a run that is photographed: the screen is kept at each pause and at each wait
// for a key, every wait for a key is answered with a blank, pauses take no time and the clock
// is a fixed morning in 1999 that moves on with them.
class ScreenshotDevice : public platform::Device {
 public:
  struct Moment {
    enum class Kind { kPause, kKeyWait } kind;
    int seconds = 0;  // of a pause
    platform::ScreenModel screen;
  };

  void present(const platform::ScreenModel& screen, bool urgent) override;
  std::optional<platform::Key> take_key() override;
  void idle() override;
  void wait_for_key() override;
  void pause(int seconds) override;
  platform::LocalTime now() override;
  void bell() override {}

  const std::vector<Moment>& moments() const { return moments_; }

 private:
  platform::ScreenModel shown_;
  std::deque<platform::Key> queue_;
  std::vector<Moment> moments_;
  long long elapsed_hundredths_ = 0;
  int starved_idles_ = 0;
};

}  // namespace ombrelix::tools::screenshots
