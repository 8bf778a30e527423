#include "console/progress_bar.h"

#include <gtest/gtest.h>

#include "support/error_of.h"
#include "support/store_fixture.h"

namespace ombrelix::console {
namespace {

constexpr std::uint8_t kBlock = 219;

class ProgressBarTest : public ::testing::Test, public testing::StoreFixture {
 protected:
  bool ticked(int row) {
    return screen().cell(row, 4) == platform::Cell{kBlock, testing::colour(10, 6)} &&
           screen().cell(row, 77) == platform::Cell{kBlock, testing::colour(11, 6)};
  }
  bool black(int row) {
    return screen().cell(row, 4) == platform::Cell{kBlock, testing::colour(0, 0)} &&
           screen().cell(row, 77) == platform::Cell{kBlock, testing::colour(0, 0)};
  }
  void lines(int count) {
    for (int line = 0; line < count; ++line) {
      state.progress.tick();
      state.progress.step();
    }
  }
};

TEST_F(ProgressBarTest, ClimbsFromRow21ToRow4ThenWraps) {
  lines(17);
  for (int row = 21; row >= 5; --row)
    EXPECT_TRUE(ticked(row)) << row;
  EXPECT_EQ(state.progress.position(), 5);

  // The tick on row 4 is the last: the step after it blanks both columns and starts again.
  state.progress.tick();
  EXPECT_TRUE(ticked(4));
  state.progress.step();
  EXPECT_EQ(state.progress.position(), 22);
  for (int row = 4; row <= 21; ++row)
    EXPECT_TRUE(black(row)) << row;
  EXPECT_EQ(services.screen().colour(), testing::colour(0, 0));

  state.progress.tick();
  EXPECT_TRUE(ticked(21));
}

TEST_F(ProgressBarTest, WipeKeepsThePositionForTheNextScan) {
  lines(12);
  EXPECT_EQ(state.progress.position(), 10);
  state.progress.wipe();
  for (int row = 4; row <= 21; ++row)
    EXPECT_TRUE(black(row)) << row;
  EXPECT_EQ(state.progress.position(), 10);
  state.progress.tick();
  EXPECT_TRUE(ticked(9));
  EXPECT_TRUE(black(10));
}

// The tick, the step and the wrap come once per line of a scan: each offers the device the
// screen at most once, whatever number of primitives it draws with.
TEST_F(ProgressBarTest, EachLineOffersTheScreenOnceAndNeverUrgently) {
  const int presents = device.presents();
  const int urgent = device.urgent_presents();
  lines(18);  // 18 ticks, and the 18th step wraps
  EXPECT_EQ(device.presents() - presents, 19);
  state.progress.wipe();
  EXPECT_EQ(device.presents() - presents, 20);
  EXPECT_EQ(device.urgent_presents(), urgent);
}

// A tick that fails (a position no run gives) raises its error out of the group, and the
// screen is offered again as soon as the next primitive draws.
TEST_F(ProgressBarTest, AFailedTickLeavesItsErrorAndNoGroupBehind) {
  state.progress.set_position(1);
  EXPECT_EQ(platform::error_of([&] { state.progress.tick(); }), platform::kIllegalFunctionCall);
  const int presents = device.presents();
  services.print("x");
  EXPECT_EQ(device.presents(), presents + 1);
}

}  // namespace
}  // namespace ombrelix::console
