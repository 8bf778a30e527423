#include "console/panels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "platform/key.h"
#include "support/screen_check.h"
#include "support/screen_test.h"

namespace ombrelix::testing {
namespace {

constexpr std::uint8_t kRule = 196;
constexpr std::uint8_t kStub = 195;
const std::string kDonation = "Please send a donation to UNICEF, help children of war zones!";

// The cells a drawing should leave, by (row, column).
using Cells = std::map<std::pair<int, int>, platform::Cell>;

platform::Cell cell(std::uint8_t glyph, int foreground) {
  return {glyph, {static_cast<std::uint8_t>(foreground), 0, false}};
}

void put_run(Cells& cells, int row, int column, std::uint8_t glyph, int count, int foreground) {
  for (int c = column; c < column + count; ++c)
    cells[{row, c}] = cell(glyph, foreground);
}

void put_column(Cells& cells, int top, int bottom, int column, std::uint8_t glyph, int foreground) {
  for (int row = top; row <= bottom; ++row)
    cells[{row, column}] = cell(glyph, foreground);
}

void put_text(Cells& cells, int row, int column, const std::string& text, int foreground) {
  for (std::size_t i = 0; i < text.size(); ++i)
    cells[{row, column + static_cast<int>(i)}] =
        cell(static_cast<std::uint8_t>(text[i]), foreground);
}

// The top rule, side lines and donation line that every status panel draws.
Cells frame_cells(int donation) {
  Cells cells;
  put_run(cells, 5, 10, kRule, 62, 4);
  put_column(cells, 6, 18, 10, kRule, 4);
  put_column(cells, 6, 18, 71, kRule, 4);
  put_text(cells, 20, 11, kDonation, donation);
  return cells;
}

Cells status_panel_cells(int mid, int donation) {
  Cells cells = frame_cells(donation);
  put_run(cells, 11, 12, kRule, 26, mid);
  put_run(cells, 11, 43, kRule, 27, mid);
  put_column(cells, 6, 8, 40, kStub, mid);
  put_column(cells, 14, 16, 40, kStub, mid);
  put_text(cells, 11, 40, "+", mid);
  return cells;
}

class PanelsTest : public ScreenTest {
 protected:
  // Every cell starts as a blank in 7 on 1, which no panel draws: a cell still like that was
  // left alone.
  PanelsTest() {
    services.set_colour(7, 1);
    services.clear_screen();
  }

  ::testing::AssertionResult only_these_cells_drawn(const Cells& drawn) {
    const platform::Cell untouched{' ', {7, 1, false}};
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        const auto wanted = drawn.find({row, column});
        const platform::Cell expected = wanted == drawn.end() ? untouched : wanted->second;
        if (!(screen().cell(row, column) == expected))
          return ::testing::AssertionFailure()
                 << "row " << row << " column " << column << ": "
                 << describe(screen().cell(row, column)) << ", wanted " << describe(expected);
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(PanelsTest, EachPanelDrawsOnlyTheCellsOfItsTable) {
  const struct {
    const char* name;
    void (*draw)(platform::Services&);
    Cells cells;
    platform::Attribute colour_left;
  } panels[] = {
      {"scan panel", console::scan_panel, status_panel_cells(9, 4), {4, 0, false}},
      {"result panel", console::result_panel, status_panel_cells(1, 12), {12, 0, false}},
      {"frame panel", console::frame_panel, frame_cells(12), {12, 0, false}},
  };
  for (const auto& panel : panels) {
    services.set_colour(7, 1);
    services.clear_screen();
    panel.draw(services);
    EXPECT_TRUE(only_these_cells_drawn(panel.cells)) << panel.name;
    EXPECT_EQ(screen().colour(), panel.colour_left) << panel.name;
  }
}

TEST_F(PanelsTest, InnerPanelClearBlacksRows5To20FromColumn9To72) {
  console::inner_panel_clear(services);
  Cells cells;
  for (int row = 5; row <= 20; ++row)
    put_run(cells, row, 9, 219, 64, 0);
  EXPECT_TRUE(only_these_cells_drawn(cells));
  EXPECT_EQ(screen().colour(), (platform::Attribute{0, 0, false}));
}

TEST_F(PanelsTest, NoChangesNoticeRepaintsTheDonationLine) {
  console::no_changes_notice(services);
  Cells cells;
  put_text(cells, 18, 31, "No changes detected", 10);
  put_text(cells, 20, 11, kDonation, 12);
  EXPECT_TRUE(only_these_cells_drawn(cells));
  EXPECT_EQ(screen().colour(), (platform::Attribute{0, 0, false}));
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
