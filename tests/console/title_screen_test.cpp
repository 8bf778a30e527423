#include "console/title_screen.h"

#include <gtest/gtest.h>

#include "support/golden_screen.h"
#include "support/screen_test.h"

namespace ombrelix::testing {
namespace {

class TitleScreenTest : public ScreenTest {};

// Stops the title screen at its first pause, right after the logo box is drawn.
class StopAtFirstPause : public platform::TestDevice {
 public:
  struct Stopped {};
  void pause(int) override { throw Stopped{}; }
};

TEST_F(TitleScreenTest, LogoBoxOverTheResultPanel) {
  StopAtFirstPause stopper;
  platform::Services title(stopper, drive_c, runner);
  EXPECT_THROW(console::show_title_screen(title), StopAtFirstPause::Stopped);
  // The backdrop, the status panel's frame and the progress troughs, the result panel under
  // the logo box.
  EXPECT_TRUE(matches_golden(title.screen(), "console/golden/title_logo.txt"));
}

TEST_F(TitleScreenTest, EndsOnTheLastAnimationFieldUnderTheScanPanel) {
  console::show_title_screen(services);
  EXPECT_EQ(device.pauses(), (std::vector<int>{2, 1, 1, 1, 1, 1}));
  EXPECT_EQ(screen().colour(), (platform::Attribute{4, 0, false}));
  EXPECT_TRUE(matches_golden(screen(), "console/golden/title_last_field.txt"));
}

TEST_F(TitleScreenTest, AKeyCutsThePauseItComesInAndStaysQueued) {
  device.press_during_pause(1, platform::Key::character_key('x'));
  console::show_title_screen(services);

  EXPECT_EQ(device.pauses(), (std::vector<int>{2, 1, 1, 1, 1, 1}));  // nothing is skipped
  EXPECT_LT(device.elapsed_seconds(), 6.5);
  EXPECT_EQ(device.queued_keys(), 1u);
  EXPECT_EQ(services.poll_key(), "x");
}

}  // namespace
}  // namespace ombrelix::testing
