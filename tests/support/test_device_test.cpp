/*
 * Pins down the rules of virtual time on which tests using the scripted device rely: when a pause
 * ends, which presses leave a key behind, how far a wait moves the clock, and what happens when
 * the script runs dry. Each test scripts presses on a new device, makes the calls a program would
 * make, then compares elapsed time and queued keys. The last one checks the conversion of elapsed
 * time to a date.
 */
#include "support/test_device.h"

#include <gtest/gtest.h>

namespace ombrelix::platform {
namespace {

const Key kLetterA = Key::character_key('a');
const Key kLetterB = Key::character_key('b');

TEST(TestDeviceTest, PauseRunsToItsDeadlineOrToTheFirstPressInside) {
  const struct {
    const char* name;
    double press_at;
    double elapsed_after_pause;
    std::size_t queued_after_pause;
  } cases[] = {
      {"press as the pause begins is already waiting", 0.0, 3.0, 1},
      {"press inside the pause ends it", 1.25, 1.25, 1},
      {"press at the deadline ends it there", 3.0, 3.0, 1},
      {"press after the deadline waits its moment", 4.0, 3.0, 0},
  };
  // A new device for each case, since the clock and the queue would otherwise carry over.
  for (const auto& c : cases) {
    TestDevice device;
    device.press_at(c.press_at, kLetterA);
    device.pause(3);
    EXPECT_DOUBLE_EQ(device.elapsed_seconds(), c.elapsed_after_pause) << c.name;
    EXPECT_EQ(device.queued_keys(), c.queued_after_pause) << c.name;
  }
}

TEST(TestDeviceTest, PressDuringTheNthPauseEndsThatPauseOnly) {
  TestDevice device;
  device.press_during_pause(2, kLetterB);
  device.pause(1);
  EXPECT_EQ(device.queued_keys(), 0u);
  device.pause(10);
  // The second pause was cut short as it began and added nothing, so only the first one's second
  // has passed; its requested 10 is still recorded below.
  EXPECT_DOUBLE_EQ(device.elapsed_seconds(), 1.0);
  EXPECT_EQ(device.take_key(), kLetterB);
  device.pause(3);
  EXPECT_DOUBLE_EQ(device.elapsed_seconds(), 4.0);
  EXPECT_EQ(device.pauses(), (std::vector<int>{1, 10, 3}));
}

TEST(TestDeviceTest, ModifierAloneEndsThePauseAndQueuesNothing) {
  TestDevice device;
  device.press_at(0.5, std::nullopt);
  // Covers the other way to end a pause: the first ends by a moment on the clock, the second by
  // its number, which leaves the time at 0.5.
  device.press_during_pause(2, std::nullopt);
  device.pause(3);
  EXPECT_DOUBLE_EQ(device.elapsed_seconds(), 0.5);
  device.pause(3);
  EXPECT_DOUBLE_EQ(device.elapsed_seconds(), 0.5);
  EXPECT_EQ(device.queued_keys(), 0u);
}

TEST(TestDeviceTest, WaitsAdvanceTimeToTheNextKey) {
  TestDevice device;
  device.press_at(2.0, std::nullopt);
  device.press_at(5.0, kLetterA);
  // The press at 2.0 carries no key, so the wait goes on to 5.0.
  device.wait_for_key();
  EXPECT_DOUBLE_EQ(device.elapsed_seconds(), 5.0);
  EXPECT_EQ(device.take_key(), kLetterA);

  device.press_at(7.5, kLetterB);
  // One call is enough to jump from 5.0 to the press at 7.5.
  device.idle();
  EXPECT_DOUBLE_EQ(device.elapsed_seconds(), 7.5);
  EXPECT_EQ(device.take_key(), kLetterB);
  EXPECT_EQ(device.take_key(), std::nullopt);
}

TEST(TestDeviceTest, UnscriptedWaitsThrowStarvedOrTakeTheFallback) {
  TestDevice device;
  EXPECT_THROW(device.wait_for_key(), TestDevice::Starved);
  // A single idle turn without a script is allowed; the loop runs until the limit of such turns is
  // reached.
  EXPECT_THROW(
      {
        for (;;)
          device.idle();
      },
      TestDevice::Starved);

  // The same starved device recovers, because the fallback is looked at before the count of empty
  // turns.
  device.answer_waits_with(Key::character_key(27));
  device.wait_for_key();
  EXPECT_EQ(device.take_key(), Key::character_key(27));
  device.idle();
  EXPECT_EQ(device.take_key(), Key::character_key(27));
}

TEST(TestDeviceTest, ClockCarriesElapsedTimeIntoTheDate) {
  const struct {
    const char* name;
    LocalTime start;
    double elapsed;
    LocalTime expected;
  } cases[] = {
      {"hundredths from the fraction",
       {2000, 1, 9, 10, 4, 59, 0},
       0.29,
       {2000, 1, 9, 10, 4, 59, 29}},
      {"seconds into minutes and hours",
       {2000, 1, 9, 10, 59, 59, 50},
       1.0,
       {2000, 1, 9, 11, 0, 0, 50}},
      {"midnight into the next day", {1999, 12, 31, 23, 59, 59, 0}, 2.0, {2000, 1, 1, 0, 0, 1, 0}},
      {"leap day", {2000, 2, 28, 23, 0, 0, 0}, 3600.0, {2000, 2, 29, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TestDevice device(c.start);
    // A press without a key serves only to bring the clock to the wanted moment when idle is
    // called.
    device.press_at(c.elapsed, std::nullopt);
    device.idle();
    const LocalTime now = device.now();
    // Comparing the fields as a list lets a failure show all seven numbers together.
    const auto fields = [](const LocalTime& t) {
      return std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
    };
    EXPECT_EQ(fields(now), fields(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace ombrelix::platform
