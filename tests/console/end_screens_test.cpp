/*
 * Checks on a simulated screen where an uncaught error's text starts and where it leaves the
 * cursor, with fresh services for each case so that no output carries over.
 */
#include "console/end_screens.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "support/recording_runner.h"
#include "support/test_device.h"

namespace ombrelix::console {
namespace {

using platform::kScreenColumns;

std::string row_text(const platform::ScreenModel& screen, int row, int length) {
  std::string text;
  for (int column = 1; column <= length; ++column) {
    text += static_cast<char>(screen.cell(row, column).glyph);
  }
  return text;
}

TEST(UncaughtErrorTest, TheTextStartsANewLineUnlessTheCursorIsInColumn1) {
  // In the last case "abc" leaves the cursor in column 4 of row 24, so the line end scrolls the
  // screen up and the text still starts on row 24.
  const struct {
    const char* name;
    int row;
    int column;
    std::string before;  // printed at the cursor first
    int text_row;        // where "File not found" then starts, in column 1
  } cases[] = {
      {"column 1", 10, 1, "", 10},
      {"middle of a row", 10, 5, "abc", 11},
      {"past the right edge", 10, 71, "0123456789", 11},  // column 81 after the last write
      {"row 24 scrolls", 24, 1, "abc", 24},
  };
  for (const auto& c : cases) {
    platform::TestDevice device;
    platform::Drive drive("/nonexistent");
    testing::RecordingRunner runner;
    platform::Services services(device, drive, runner);
    services.move_cursor(c.row, c.column);
    services.print(c.before, false);
    show_uncaught_error(services, platform::kFileNotFound);
    EXPECT_EQ(row_text(services.screen(), c.text_row, 14), "File not found") << c.name;
    EXPECT_EQ(services.screen().cursor_row(), c.text_row) << c.name;
    // The 14 characters fill columns 1 to 14 and no line end follows, so the cursor waits in
    // column 15.
    EXPECT_EQ(services.screen().cursor_column(), 15) << c.name;
  }
}

}  // namespace
}  // namespace ombrelix::console
