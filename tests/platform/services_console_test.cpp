/*
 * Checks the console side of Services: printing, keys, pauses, clock texts and commands. Services
 * works here on a TestDevice, which supplies keys and time and counts bells and presents, and on a
 * RecordingRunner, which notes command lines and plays back output. The fixture tests call a
 * service and then look at the screen, the device or the runner. The later tests make whole
 * drawings on fresh services and compare the screen, the error and the moments at which the screen
 * was offered.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/services.h"
#include "support/case_names.h"
#include "support/error_of.h"
#include "support/recording_runner.h"
#include "support/screen_check.h"
#include "support/test_device.h"

namespace ombrelix::platform {
namespace {

class ServicesConsoleTest : public ::testing::Test {
 protected:
  // The start time can be left out, since the clock texts are tested on devices of their own.
  explicit ServicesConsoleTest(LocalTime start = {}) : device_(start) {}

  // Reads a part of a row: from column 5 with length 4 it gives columns 5 to 8.
  std::string row_text(int row, int first_column, int length) const {
    std::string text;
    for (int column = first_column; column < first_column + length; ++column) {
      text += static_cast<char>(services_.screen().cell(row, column).glyph);
    }
    return text;
  }

  TestDevice device_;
  Drive drive_{"/nonexistent-drive-c"};
  testing::RecordingRunner runner_;
  // Must stay below the device, the drive and the runner, because members are built in the order
  // of declaration and this one is built from them.
  Services services_{device_, drive_, runner_};
};

TEST_F(ServicesConsoleTest, DrawingIsPresentedAndBellsRing) {
  services_.set_colour(14, 1);
  services_.move_cursor(3, 5);
  services_.print("ding\a\a", false);
  EXPECT_EQ(row_text(3, 5, 4), "ding");
  EXPECT_EQ(services_.screen().cell(3, 5).attribute, (Attribute{14, 1, false}));
  // Printing has to pass the bells counted by the screen on to the device.
  EXPECT_EQ(device_.bells(), 2);
  // A lower bound of one for each of the three calls; more presents are allowed.
  EXPECT_GE(device_.presents(), 3);
}

TEST_F(ServicesConsoleTest, PrintNumberUsesTheNumberFormAndItsLineEnd) {
  services_.move_cursor(4, 1);
  services_.print("new files or changes =", false);
  services_.print_number(3);
  // A number gets a blank in front and one behind, so 3 takes three columns after the 22 of the
  // text, and the last space was there already. The line ends unless false is passed, which leaves
  // the cursor right behind the " 76 ".
  EXPECT_EQ(row_text(4, 1, 26), "new files or changes = 3  ");
  EXPECT_EQ(services_.screen().cursor_row(), 5);
  services_.print_number(76, false);
  EXPECT_EQ(row_text(5, 1, 4), " 76 ");
  EXPECT_EQ(services_.screen().cursor_column(), 5);
}

TEST_F(ServicesConsoleTest, PollKeyGivesCharacterExtendedOrEmpty) {
  device_.queue_key(Key::character_key('y'));
  device_.queue_key(Key::extended_key(kScanF1));
  EXPECT_EQ(services_.poll_key(), "y");
  // An extended key is two characters, a zero and the scan code. The list form keeps the zero,
  // which would end an ordinary literal.
  EXPECT_EQ(services_.poll_key(), std::string({'\0', static_cast<char>(kScanF1)}));
  EXPECT_EQ(services_.poll_key(), "");
  // The device throws Starved when polling goes on with no key to come, so a loop waiting for one
  // ends the test instead of hanging. How many empty polls it allows is left open.
  EXPECT_THROW(
      {
        for (;;)
          services_.poll_key();
      },
      TestDevice::Starved);
}

TEST_F(ServicesConsoleTest, ReadKeyDropsTheScanCodeAndWaitsForTheNextKey) {
  device_.queue_key(Key::extended_key(kScanUp));
  device_.press_at(4.0, Key::character_key('n'));
  // Only the zero of the extended key comes back. Its scan code must not stay behind, or the next
  // read would return that instead of waiting for the n at 4 seconds.
  EXPECT_EQ(services_.read_key(), std::string(1, '\0'));
  EXPECT_DOUBLE_EQ(device_.elapsed_seconds(), 0.0);
  EXPECT_EQ(services_.read_key(), "n");
  EXPECT_DOUBLE_EQ(device_.elapsed_seconds(), 4.0);
  EXPECT_THROW(services_.read_key(), TestDevice::Starved);
}

TEST_F(ServicesConsoleTest, KeyThatEndsAPauseStaysQueuedOnce) {
  device_.press_during_pause(1, Key::character_key('k'));
  services_.pause(10);
  // The pause ends without using up its ten seconds. The key that ended it is still there for the
  // next poll, and only once.
  EXPECT_DOUBLE_EQ(device_.elapsed_seconds(), 0.0);
  EXPECT_EQ(services_.poll_key(), "k");
  EXPECT_EQ(services_.poll_key(), "");
}

TEST_F(ServicesConsoleTest, WaitingKeyDoesNotShortenAPause) {
  device_.queue_key(Key::character_key('w'));
  // Only a press during the pause ends it, so with a key queued beforehand the full two seconds
  // pass.
  services_.pause(2);
  EXPECT_DOUBLE_EQ(device_.elapsed_seconds(), 2.0);
  EXPECT_EQ(services_.poll_key(), "w");
}

TEST_F(ServicesConsoleTest, ShiftAloneEndsAPauseAndLeavesTheQueueEmpty) {
  // A press without a key: it ends the pause but gives poll_key nothing to return.
  device_.press_during_pause(1, std::nullopt);
  services_.pause(3);
  EXPECT_DOUBLE_EQ(device_.elapsed_seconds(), 0.0);
  EXPECT_EQ(services_.poll_key(), "");
}

// The last clock field is hundredths, and 50 or more rounds up: 10:04:59 and 60 hundredths becomes
// 10:05:00. The date does not follow, so half a second before the new year the time reads 00:00:00
// while the date is still 12-31-1999.
TEST(ServicesClockTest, DateAndTimeTextsRoundToTheNearestSecond) {
  const struct {
    LocalTime clock;
    const char* date;
    const char* time;
  } cases[] = {
      {{2000, 1, 9, 10, 4, 59, 60}, "01-09-2000", "10:05:00"},
      {{2000, 1, 9, 10, 4, 59, 49}, "01-09-2000", "10:04:59"},
      {{1999, 12, 31, 23, 59, 59, 50}, "12-31-1999", "00:00:00"},
      {{1998, 11, 25, 9, 59, 59, 99}, "11-25-1998", "10:00:00"},
      {{2026, 7, 4, 0, 0, 0, 0}, "07-04-2026", "00:00:00"},
  };
  for (const auto& c : cases) {
    TestDevice device(c.clock);
    Drive drive{"/nonexistent-drive-c"};
    testing::RecordingRunner runner;
    Services services{device, drive, runner};
    EXPECT_EQ(services.date_text(), c.date) << c.time;
    EXPECT_EQ(services.time_text(), c.time) << c.date;
  }
}

TEST_F(ServicesConsoleTest, EverythingThatWaitsOrRunsShowsTheScreenFirst) {
  // Gives read_key something to return, as no key is queued.
  device_.answer_waits_with(Key::character_key(' '));
  const std::function<void()> waits[] = {
      [&] { services_.poll_key(); },
      [&] { services_.read_key(); },
      [&] { services_.pause(1); },
      [&] { services_.run_command("ver"); },
  };
  for (const auto& wait : waits) {
    const int before = device_.urgent_presents();
    wait();
    // Exactly one urgent present for each, so the user sees the current screen before the program
    // waits or a command runs.
    EXPECT_EQ(device_.urgent_presents(), before + 1);
  }
  services_.print("drawing alone is not urgent");
  EXPECT_EQ(device_.urgent_presents(), 4);
}

TEST_F(ServicesConsoleTest, CommandLineLongerThan124CharactersIsRefused) {
  const std::string longest(124, 'x');
  services_.run_command(longest);
  EXPECT_EQ(runner_.lines, std::vector<std::string>{longest});

  EXPECT_EQ(error_of([&] { services_.run_command(std::string(125, 'x')); }), kIllegalFunctionCall);
  // The refused line never reached the runner, which still holds just the first one.
  EXPECT_EQ(runner_.lines.size(), 1u);
}

// A command's messages never land on what the run drew: they go to row 25, one replacing
// the other, each byte a glyph, and the cursor and colour stay where the run left them.
TEST_F(ServicesConsoleTest, CommandOutputGoesToTheLastRowAndLeavesCursorAndColour) {
  services_.set_colour(12, 0);
  services_.move_cursor(20, 10);
  services_.print("frame", false);
  const std::string long_line(90, 'L');
  // The second line replaces the first. Its escape byte is shown as a glyph and not obeyed, so the
  // 18 characters are followed by 62 blanks.
  runner_.output = {long_line, "File not found\x1b[2J"};
  services_.run_command("del c:\\windows\\ombrelix\\reg.txt");
  EXPECT_EQ(row_text(20, 10, 5), "frame");
  EXPECT_EQ(row_text(25, 1, 80), "File not found\x1b[2J" + std::string(62, ' '));
  // Messages have their own colour, 7 on 0, whatever colour the run has set.
  EXPECT_EQ(services_.screen().cell(25, 1).attribute, (Attribute{7, 0, false}));
  EXPECT_EQ(services_.screen().cursor_row(), 20);
  // Five characters printed from column 10 leave the cursor in column 15, and the command does not
  // move it.
  EXPECT_EQ(services_.screen().cursor_column(), 15);
  EXPECT_EQ(services_.screen().colour(), (Attribute{12, 0, false}));
  // Row 20 was checked above. The blank rows show that the 90 character line neither wrapped nor
  // scrolled anything.
  for (int row = 1; row <= 24; ++row) {
    if (row == 20)
      continue;
    EXPECT_EQ(row_text(row, 1, 80), std::string(80, ' ')) << row;
  }

  runner_.output = {std::string(90, 'x')};
  services_.run_command("del c:\\windows\\ombrelix\\reg.txt");
  EXPECT_EQ(row_text(25, 1, 80), std::string(80, 'x')) << "cut at column 80, no scroll";
  EXPECT_EQ(row_text(20, 10, 5), "frame");
}

TEST_F(ServicesConsoleTest, LackOfMemoryForTheInterpreterRaises7) {
  // The hook stands for an interpreter that cannot get its memory. The caller must see the
  // platform's own Error and not bad_alloc.
  runner_.before_each = [](std::string_view) { throw std::bad_alloc(); };
  EXPECT_EQ(error_of([&] { services_.run_command("ver > nul"); }), kOutOfMemory);
}

// The test device that keeps the version of every screen offered to it, so two ways of
// drawing can be seen to offer the same screens at the same moments.
class OfferRecordingDevice : public TestDevice {
 public:
  // The version is noted before the call goes on to TestDevice, which keeps counting as usual.
  void present(const ScreenModel& screen, bool urgent) override {
    offered.push_back(screen.version());
    TestDevice::present(screen, urgent);
  }
  std::vector<std::uint64_t> offered;
};

// One drawing on fresh services: what it left on the screen, offered to the device and raised.
struct Drawing {
  // The members below are complete before this body runs. Every drawing starts in colour 12 on 1
  // with the cursor past the right edge, so a pending wrap is part of each comparison. Only Error
  // is caught; anything else fails the test.
  explicit Drawing(const std::function<void(Services&)>& draw) {
    services.set_colour(12, 1);
    services.move_cursor(8, 80);
    services.print("x", false);
    try {
      draw(services);
    } catch (const Error& error) {
      raised = error_report(error);
    }
  }
  // The device, the drive and the runner come before the services built from them.
  OfferRecordingDevice device;
  Drive drive{"/nonexistent-drive-c"};
  testing::RecordingRunner runner;
  Services services{device, drive, runner};
  // Stays empty when the drawing raised nothing.
  std::string raised;
};

struct GlyphColumnCase {
  std::string name;
  int column;
  int top;
  int bottom;
  bool as_one_change;
};

class ServicesGlyphColumnTest : public ::testing::TestWithParam<GlyphColumnCase> {};

// A column of glyph lines, and a single one, are the cursor moves and prints they stand for,
// offers of the screen and places of errors included, within as_one_change or outside it.
TEST_P(ServicesGlyphColumnTest, DrawsAndOffersAsTheMovesAndPrints) {
  const GlyphColumnCase& c = GetParam();
  // Wraps each way of drawing alike, so the reference and the drawing under test differ only in
  // the calls they make.
  const auto drawn = [&](const std::function<void(Services&)>& draw) {
    return std::make_unique<Drawing>([&](Services& services) {
      if (c.as_one_change) {
        services.as_one_change([&] { draw(services); });
      } else {
        draw(services);
      }
    });
  };
  const auto reference = drawn([&](Services& services) {
    for (int row = c.top; row <= c.bottom; ++row) {
      services.move_cursor(row, c.column);
      services.print("\xdb");
    }
  });
  const auto expect_alike = [&](Drawing& drawing) {
    EXPECT_EQ(drawing.raised, reference->raised);
    // Equal lists mean as many offers, in the same order, each at the same version of the screen.
    // A quick way that offered once for a whole column would fail outside as_one_change.
    EXPECT_EQ(drawing.device.offered, reference->device.offered);
    EXPECT_TRUE(testing::same_model(drawing.services.screen(), reference->services.screen()));
  };
  expect_alike(*drawn(
      [&](Services& services) { services.print_glyph_column(c.column, c.top, c.bottom, '\xdb'); }));
  if (c.top == c.bottom)
    expect_alike(
        *drawn([&](Services& services) { services.print_glyph_line(c.top, c.column, '\xdb'); }));
}

// Rows 24 to 26 are tried both ways, since the error at row 26 comes after two rows are drawn, and
// inside a change it has to pass through as_one_change.
INSTANTIATE_TEST_SUITE_P(Cases, ServicesGlyphColumnTest,
                         ::testing::Values(GlyphColumnCase{"a tick", 4, 21, 21, true},
                                           GlyphColumnCase{"a cell alone", 4, 21, 21, false},
                                           GlyphColumnCase{"a wipe column", 77, 4, 21, true},
                                           GlyphColumnCase{"a frame side", 10, 6, 18, false},
                                           GlyphColumnCase{"scrolling", 30, 22, 25, true},
                                           GlyphColumnCase{"past row 25", 30, 24, 26, true},
                                           GlyphColumnCase{"past row 25 alone", 30, 24, 26, false},
                                           GlyphColumnCase{"row 0", 30, 0, 0, true},
                                           GlyphColumnCase{"column 81", 81, 5, 5, false}),
                         testing::NameOfCase{});

// Set colour takes its numbers, or raises 5 with its name, the same within as_one_change as
// outside it; only the offer of the screen waits for the end of the change.
TEST(ServicesColourTest, RaisesFiveInSetColourWithinAChangeAsOutside) {
  Error illegal(kIllegalFunctionCall);
  // The report is compared together with this place, so the error must name set colour and not the
  // change around it.
  illegal.set_place("set colour", "");
  const struct {
    int foreground;
    int background;
  } colours[] = {{10, 6}, {0, 0}, {31, 15}, {32, 0}, {0, 16}, {-1, 0}, {0, -1}};
  for (const auto& colour : colours) {
    for (const bool as_one_change : {false, true}) {
      const auto set = [&](Services& services) {
        services.set_colour(colour.foreground, colour.background);
      };
      const Drawing drawn([&](Services& services) {
        if (as_one_change) {
          services.as_one_change([&] { set(services); });
        } else {
          set(services);
        }
      });
      // A drawing that adds nothing gives the state and the number of offers after the preparation
      // alone.
      const Drawing prepared([](Services&) {});
      // A copy, so the colour can be set on the bare model without any offer to a device.
      ScreenModel reference = prepared.services.screen();
      const bool valid = ScreenModel::is_colour(colour.foreground, colour.background);
      if (valid)
        reference.set_colour(colour.foreground, colour.background);
      const std::string where = std::to_string(colour.foreground) + " on " +
                                std::to_string(colour.background) +
                                (as_one_change ? " as one change" : "");
      EXPECT_EQ(drawn.raised, valid ? "" : error_report(illegal)) << where;
      // An accepted colour adds one offer, inside a change or outside it, and a refused one adds
      // none.
      EXPECT_EQ(drawn.device.offered.size(), prepared.device.offered.size() + (valid ? 1 : 0))
          << where;
      ScreenModel model = drawn.services.screen();
      EXPECT_TRUE(testing::same_model(model, reference)) << where;
    }
  }
}

}  // namespace
}  // namespace ombrelix::platform
