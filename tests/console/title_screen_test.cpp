#include "console/title_screen.h"

#include <gtest/gtest.h>

#include "support/screen_check.h"
#include "support/screen_test.h"

namespace ombrelix::testing {
namespace {

constexpr int kRule = 196;
constexpr int kStub = 195;
constexpr int kBar = 179;
constexpr int kCross = 197;
constexpr int kBullet = 249;
constexpr int kFull = 219;

const std::string kDonation = "Please send a donation to UNICEF, help children of war zones!";

class TitleScreenTest : public ScreenTest {};

// What stays for the whole run: the cyan backdrop, the sunken frame of the status panel and
// the two progress troughs.
void expect_frames(const platform::ScreenModel& s) {
  EXPECT_TRUE(shows_run(s, 1, 1, ' ', 80, 3, 3));
  EXPECT_TRUE(shows_run(s, 24, 1, ' ', 80, 3, 3));
  EXPECT_TRUE(shows_run(s, 25, 1, ' ', 80, 3, 3));
  EXPECT_TRUE(shows_run(s, 2, 1, kFull, 3, 3, 3));
  EXPECT_TRUE(shows_run(s, 23, 1, kFull, 80, 3, 3));
  EXPECT_TRUE(shows_run(s, 4, 8, kFull, 66, 3, 3));
  EXPECT_TRUE(shows_column(s, 4, 21, 6, kFull, 3, 3));
  EXPECT_TRUE(shows_column(s, 4, 20, 8, kFull, 3, 3));
  EXPECT_TRUE(shows_column(s, 4, 20, 73, kFull, 3, 3));
  // Status panel frame: dark top and left edges, bright bottom and right edges.
  EXPECT_TRUE(shows_column(s, 4, 21, 7, kBar, 0, 3));
  EXPECT_TRUE(shows_column(s, 4, 21, 74, kBar, 11, 3));
  EXPECT_TRUE(shows_run(s, 3, 8, '_', 66, 0, 3));
  EXPECT_TRUE(shows_run(s, 21, 8, '_', 66, 11, 3));  // over the black of row 21
  // Progress troughs.
  for (int column : {4, 77}) {
    EXPECT_TRUE(shows_column(s, 4, 21, column, kFull, 0, 0));
    EXPECT_TRUE(shows_column(s, 3, 22, column - 1, kBar, 0, 3));
    EXPECT_TRUE(shows_column(s, 3, 22, column + 1, kBar, 11, 3));
    EXPECT_TRUE(shows(s, 2, column, "_", 0, 3));
    EXPECT_TRUE(shows(s, 22, column, "_", 11, 3));
    EXPECT_TRUE(shows(s, 3, column, std::string(1, kBlock), 3, 3));
  }
  EXPECT_TRUE(shows_run(s, 22, 6, kFull, 70, 3, 3));
  EXPECT_TRUE(shows_run(s, 22, 79, kFull, 2, 3, 3));
}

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
  const auto& s = title.screen();

  expect_frames(s);
  // The status panel blanked one row more than the inner panel, with the result panel on it.
  EXPECT_TRUE(shows_run(s, 5, 10, kRule, 62, 4, 0));
  EXPECT_TRUE(shows_column(s, 6, 18, 10, kRule, 4, 0));
  EXPECT_TRUE(shows_column(s, 6, 18, 71, kRule, 4, 0));
  EXPECT_TRUE(shows_run(s, 11, 12, kRule, 19, 1, 0));
  EXPECT_TRUE(shows_run(s, 11, 50, kRule, 20, 1, 0));
  EXPECT_TRUE(shows_column(s, 15, 16, 40, kStub, 1, 0));
  EXPECT_TRUE(shows(s, 20, 11, kDonation, 12, 0));
  EXPECT_TRUE(shows_black(s, 19, 20, 9, 10));
  EXPECT_TRUE(shows_black(s, 5, 18, 9, 9));
  EXPECT_TRUE(shows_black(s, 5, 20, 72, 72));
  EXPECT_TRUE(shows_black(s, 6, 10, 11, 30));
  // The logo box.
  EXPECT_TRUE(shows_run(s, 7, 31, kFull, 4, 1, 1));
  EXPECT_TRUE(shows_run(s, 7, 35, kFull, 11, 8, 0));  // background 8 keeps only its low bits
  EXPECT_TRUE(shows_run(s, 7, 46, kFull, 4, 1, 1));
  EXPECT_TRUE(shows_run(s, 8, 35, kFull, 6, 8, 0));
  EXPECT_TRUE(shows_black(s, 8, 9, 41, 42));
  EXPECT_TRUE(shows_run(s, 9, 43, kFull, 3, 8, 0));
  EXPECT_TRUE(shows_run(s, 10, 34, '_', 13, 9, 1));
  EXPECT_TRUE(shows_run(s, 10, 31, kFull, 3, 1, 1));
  EXPECT_TRUE(shows(s, 11, 34, std::string(1, kBlock), 1, 1));
  EXPECT_TRUE(shows_run(s, 11, 35, kBullet, 12, 9, 1));
  EXPECT_TRUE(shows(s, 12, 34, " OMBRELIX 2.0", 7, 1));
  EXPECT_TRUE(shows(s, 13, 35, cp437({184}), 7, 1));
  EXPECT_TRUE(shows_run(s, 13, 36, kBullet, 7, 9, 1));
  EXPECT_TRUE(shows(s, 13, 43, cp437({253, 248, 248, 248}), 9, 1));
  EXPECT_TRUE(shows_column(s, 11, 14, 33, kBar, 0, 1));
  EXPECT_TRUE(shows_column(s, 11, 14, 47, kBar, 9, 1));
  EXPECT_TRUE(shows(s, 14, 31, std::string(1, kBlock), 1, 1));
  EXPECT_TRUE(shows(s, 14, 32, cp437({223}), 0, 1));
  EXPECT_TRUE(shows(s, 14, 48, cp437({223}), 0, 1));
  EXPECT_TRUE(shows(s, 14, 49, std::string(1, kBlock), 1, 1));
  EXPECT_TRUE(shows_run(s, 14, 34, kFull, 13, 1, 1));
  EXPECT_TRUE(shows_black(s, 15, 15, 31, 39));
  EXPECT_TRUE(shows_black(s, 15, 15, 41, 49));
  for (int column : {30, 50}) {
    EXPECT_TRUE(shows_black(s, 7, 10, column, column));
    EXPECT_TRUE(shows_black(s, 12, 14, column, column));
  }
}

TEST_F(TitleScreenTest, EndsOnTheLastAnimationFieldUnderTheScanPanel) {
  console::show_title_screen(services);
  const auto& s = screen();

  expect_frames(s);
  EXPECT_EQ(device.pauses(), (std::vector<int>{2, 1, 1, 1, 1, 1}));
  EXPECT_EQ(s.colour(), (platform::Attribute{4, 0, false}));
  // Scan panel over the last fields.
  EXPECT_TRUE(shows_run(s, 5, 10, kRule, 62, 4, 0));
  EXPECT_TRUE(shows_run(s, 11, 12, kRule, 26, 9, 0));
  EXPECT_TRUE(shows(s, 11, 40, "+", 9, 0));
  EXPECT_TRUE(shows_column(s, 6, 8, 40, kStub, 9, 0));
  EXPECT_TRUE(shows(s, 20, 11, kDonation, 4, 0));
  // The wide field in 1 on 0 with the small one in 9 on 0 at its middle.
  EXPECT_TRUE(shows_run(s, 7, 20, kCross, 20, 1, 0));
  EXPECT_TRUE(shows_run(s, 15, 20, kCross, 20, 1, 0));
  EXPECT_TRUE(shows_run(s, 15, 41, kCross, 21, 1, 0));
  EXPECT_TRUE(shows_run(s, 9, 34, kCross, 6, 1, 0));
  EXPECT_TRUE(shows_run(s, 10, 34, kCross, 13, 9, 0));
  EXPECT_TRUE(shows_run(s, 12, 34, kCross, 13, 9, 0));
  EXPECT_TRUE(shows_run(s, 11, 38, kCross, 2, 9, 0));
  EXPECT_TRUE(shows_run(s, 11, 41, kCross, 2, 9, 0));
  EXPECT_TRUE(shows_run(s, 10, 47, kCross, 15, 1, 0));
  // Outside the fields the panel is black again.
  EXPECT_TRUE(shows_black(s, 16, 16, 11, 39));
  EXPECT_TRUE(shows_black(s, 17, 18, 11, 70));
  EXPECT_TRUE(shows_black(s, 19, 19, 9, 72));
  EXPECT_TRUE(shows_black(s, 5, 20, 9, 9));
  for (int left : {11, 62}) {
    EXPECT_TRUE(shows_black(s, 6, 10, left, left + 8));
    EXPECT_TRUE(shows_black(s, 12, 15, left, left + 8));
  }
  EXPECT_TRUE(shows_black(s, 11, 11, 11, 11));
  EXPECT_TRUE(shows_black(s, 11, 11, 70, 70));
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
