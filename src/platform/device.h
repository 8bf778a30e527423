#pragma once

#include <optional>

#include "platform/key.h"
#include "platform/screen_model.h"

namespace ombrelix::platform {

// Local date and time of day as a DOS clock gives it.
struct LocalTime {
  int year = 1999;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// What the primitives need of the outside world: somewhere to show the screen, a keyboard
// queue, a clock and a pause. The terminal device serves a real user; the test device serves
// tests with a screen read cell by cell, scripted keys and a clock whose pauses take no time.
class Device {
 public:
  virtual ~Device() = default;

  // Called after drawing primitives (urgent = false: the device may wait and coalesce) and
  // before anything that waits or runs a command (urgent = true: show it now).
  virtual void present(const ScreenModel& screen, bool urgent) = 0;
  // Takes the first queued key, if any; never waits.
  virtual std::optional<Key> take_key() = 0;
  // Called by poll key when the queue was empty: lets time pass a little, so a tight poll
  // loop neither burns the processor nor hangs a test.
  virtual void idle() = 0;
  // Waits until the queue holds a key.
  virtual void wait_for_key() = 0;
  // Waits for whole seconds or until a new key press, whichever comes first. Takes nothing
  // from the queue; a key that was already waiting does not shorten the pause.
  virtual void pause(int seconds) = 0;
  virtual LocalTime now() = 0;
  virtual void bell() = 0;
};

}  // namespace ombrelix::platform
