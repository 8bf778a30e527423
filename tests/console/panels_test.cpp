#include "console/panels.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key.h"
#include "support/golden_screen.h"
#include "support/screen_check.h"
#include "support/screen_test.h"

namespace ombrelix::testing {
namespace {

const std::string kDonation = "Please send a donation to UNICEF, help children of war zones!";

class PanelsTest : public ScreenTest {};

// Each drawing starts on blanks in 7 on 1, which none of them draws: a cell of its golden
// screen still like that was left alone.
TEST_F(PanelsTest, EachDrawingLeavesItsGoldenScreenAndItsColour) {
  const struct {
    const char* golden;
    void (*draw)(platform::Services&);
    platform::Attribute colour_left;
  } drawings[] = {
      {"console/golden/scan_panel.txt", console::scan_panel, {4, 0, false}},
      {"console/golden/result_panel.txt", console::result_panel, {12, 0, false}},
      {"console/golden/frame_panel.txt", console::frame_panel, {12, 0, false}},
      {"console/golden/inner_panel_clear.txt", console::inner_panel_clear, {0, 0, false}},
      {"console/golden/no_changes_notice.txt", console::no_changes_notice, {0, 0, false}},
  };
  for (const auto& drawing : drawings) {
    services.set_colour(7, 1);
    services.clear_screen();
    drawing.draw(services);
    EXPECT_TRUE(matches_golden(screen(), drawing.golden));
    EXPECT_EQ(screen().colour(), drawing.colour_left) << drawing.golden;
  }
}

// The key pause ends with 29 blanks at columns 10-38: they also cover the first 28
// characters of a donation line standing on row 20.
TEST_F(PanelsTest, KeyPauseEndsOnAWaitingKeyAndBlanksColumns10To38) {
  const struct {
    platform::Key key;
  } keys[] = {{platform::Key::character_key('k')},
              {platform::Key::extended_key(platform::kScanF1)}};
  for (const auto& k : keys) {
    console::result_panel(services);
    // No other key is scripted: a pause that did not take the waiting key would starve.
    device.queue_key(k.key);
    console::key_pause(services);

    ASSERT_EQ(device.screens_at_keys.size(), 1u);
    EXPECT_TRUE(
        shows(device.screens_at_keys.back(), 20, 10, "Press any key to continue ...", 12, 0));
    device.screens_at_keys.clear();
    EXPECT_EQ(device.queued_keys(), 0u);
    EXPECT_TRUE(shows(screen(), 20, 10, std::string(29, ' '), 0, 0));
    EXPECT_TRUE(shows(screen(), 20, 39, kDonation.substr(28), 12, 0));
    EXPECT_EQ(screen().colour(), (platform::Attribute{0, 0, false}));
  }
}

}  // namespace
}  // namespace ombrelix::testing
