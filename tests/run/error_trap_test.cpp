#include "run/error_trap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/key.h"
#include "support/screen_check.h"
#include "support/screen_test.h"

namespace ombrelix::testing {
namespace {

using platform::Key;

const std::vector<std::string> kSetupCommands = {
    "md c:\\windows\\ombrelix",
    "dir c:\\windows > c:\\windows\\ombrelix\\win.1st",
    "dir c:\\windows\\system > c:\\windows\\ombrelix\\winsys.1st",
    "copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.1st > nul",
    "copy c:\\windows\\system.ini c:\\windows\\ombrelix\\sys_ini.1st > nul",
    "dir c:\\windows > c:\\windows\\ombrelix\\win.dir",
    "dir c:\\windows\\system > c:\\windows\\ombrelix\\winsys.dir",
    "copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.dir > nul",
    "copy c:\\windows\\system.ini c:\\windows\\ombrelix\\sys_ini.dir > nul",
    "ver > c:\\windows\\ombrelix\\ver.txt",
};
const std::string kSetupExport = "start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.txt";

class ErrorTrapTest : public ScreenTest {};

TEST_F(ErrorTrapTest, DisclaimerAndEscapeCreateNothing) {
  device.queue_key(Key::character_key(27));
  run::enter_error_trap(services, platform::kPathNotFound);

  const struct {
    int row;
    int column;
    int colour;
    std::string text;
  } lines[] = {
      {6, 10, 11, std::string(27, ' ') + "DISCLAIMER"},
      {8, 9, 2, " THIS SOFTWARE AND ACCOMPANYING WRITTEN MATERIALS ARE PROVIDED"},
      {9, 9, 2, " ''AS IS'' WITHOUT WARRANTY OF ANY KIND. THE AUTHOR WILL NOT BE"},
      {10, 9, 2, " LIABLE FOR ANY SPECIAL, INCIDENTAL, CONSEQUENTIAL,INDIRECT OR"},
      {11, 9, 2, " SIMILAR DAMAGES DUE TO LOSS OF DATA OR ANY OTHER REASON."},
      {12, 9, 2, " THE PERSON USING THIS SOFTWARE BEARS ALL THE RISK AS TO THE"},
      {13, 9, 2, " QUALITY AND PERFORMANCE OF THE SOFTWARE."},
      {15, 9, 2, " USE OF THIS PROGRAM CONSTITUTES AGREEMENT ON THE PART OF THE"},
      {16, 9, 2, " USER TO THIS DISCLAIMER."},
      {19, 9, 11, " PRESS ANY KEY TO START PROGRAM, PRESS ESCAPE TO QUIT."},
  };
  for (const auto& line : lines) {
    EXPECT_TRUE(shows(screen(), line.row, line.column, line.text, line.colour, 0));
    EXPECT_TRUE(shows_black(screen(), line.row, line.row, line.column + int(line.text.size()), 72));
  }
  for (int row : {5, 7, 14, 17, 18, 20})
    EXPECT_TRUE(shows_black(screen(), row, row, 9, 72));
  EXPECT_TRUE(shows_black(screen(), 6, 6, 9, 9));

  EXPECT_TRUE(runner.lines.empty());
  EXPECT_TRUE(device.pauses().empty());
  EXPECT_FALSE(std::filesystem::exists(drive.store()));
}

TEST_F(ErrorTrapTest, EveryAnswerButEscapeStartsTheSetup) {
  const struct {
    Key key;
    bool setup;
  } cases[] = {
      {Key::character_key(27), false},
      {Key::character_key('n'), true},
      {Key::character_key(13), true},
      {Key::character_key(' '), true},
      {Key::extended_key(platform::kScanF1), true},
      {Key::extended_key(platform::kScanUp), true},
      // Read key drops the scan code, so an extended key is never taken for Escape.
      {Key::extended_key(27), true},
  };
  for (const auto& c : cases) {
    TemporaryDrive clean(DriveLayout::kWindows);
    platform::TestDevice keys;
    platform::Drive drive_c_of(clean.root());
    RecordingRunner commands(clean);
    platform::Services trap(keys, drive_c_of, commands);
    keys.queue_key(c.key);
    run::enter_error_trap(trap, platform::kPathNotFound);
    EXPECT_EQ(!commands.lines.empty(), c.setup)
        << int(c.key.character) << "/" << int(c.key.scan_code);
    EXPECT_EQ(std::filesystem::exists(clean.store()), c.setup);
    EXPECT_EQ(keys.queued_keys(), 0u);
  }
}

TEST_F(ErrorTrapTest, DisclaimerWaitsForAKeyPressedLater) {
  device.press_at(30, Key::character_key('y'));
  run::enter_error_trap(services, platform::kPathNotFound);
  EXPECT_EQ(runner.lines.front(), "md c:\\windows\\ombrelix");
}

TEST_F(ErrorTrapTest, SetupRunsItsCommandsInOrderAndExportsOnlyOnWindows9x) {
  const struct {
    std::string version_line;
    bool exports;
  } cases[] = {
      {"Windows 98 [Version 4.10.2222]", true},
      {"Windows 95. [Version 4.00.950]", true},
      {"Microsoft Windows XP [Version 5.1.2600]", false},
      {"windows 98", false},
      {" Windows 98", false},
  };
  for (const auto& c : cases) {
    TemporaryDrive clean(DriveLayout::kWindows);
    platform::TestDevice keys;
    platform::Drive drive_c_of(clean.root());
    RecordingRunner commands(clean);
    commands.version_line = c.version_line;
    std::vector<std::size_t> pauses_before;
    commands.before_each = [&](std::string_view) { pauses_before.push_back(keys.pauses().size()); };
    platform::Services trap(keys, drive_c_of, commands);
    keys.queue_key(Key::character_key('a'));
    run::enter_error_trap(trap, platform::kPathNotFound);

    std::vector<std::string> expected = kSetupCommands;
    if (c.exports)
      expected.push_back(kSetupExport);
    EXPECT_EQ(commands.lines, expected) << c.version_line;
    EXPECT_EQ(keys.pauses(), (std::vector<int>{1, 2, 3}));
    // The 1-second pause comes right after md.
    EXPECT_EQ(pauses_before[0], 0u);
    EXPECT_EQ(pauses_before[1], 1u);
    EXPECT_FALSE(trap.files().is_open(3));
  }
}

TEST_F(ErrorTrapTest, SetupScreens) {
  device.queue_key(Key::character_key('a'));
  std::vector<platform::ScreenModel> at_commands;
  runner.before_each = [&](std::string_view) { at_commands.push_back(screen()); };
  run::enter_error_trap(services, platform::kPathNotFound);

  ASSERT_FALSE(at_commands.empty());
  const auto& starting = at_commands.front();
  EXPECT_TRUE(shows(starting, 10, 27, "    starting first setup ...  ", 10, 0));
  EXPECT_TRUE(shows_run(starting, 5, 10, 196, 62, 4, 0));
  EXPECT_TRUE(shows_run(starting, 11, 12, 196, 26, 1, 0));
  EXPECT_TRUE(shows_black(starting, 6, 6, 11, 39));  // the disclaimer is gone

  ASSERT_EQ(device.screens_at_pauses.size(), 3u);
  EXPECT_TRUE(
      shows(device.screens_at_pauses[1], 10, 27, "  Windows system mirrored.           ", 10, 0));

  const auto& last = screen();
  EXPECT_TRUE(shows(last, 10, 27, std::string(6, ' '), 0, 0));
  EXPECT_TRUE(shows(last, 10, 33, "Process complete.", 12, 0));
  EXPECT_TRUE(shows(last, 10, 50, std::string(14, ' '), 0, 0));
  EXPECT_TRUE(shows(last, 12, 23, "Log files saved to c:\\windows\\ombrelix", 2, 0));
  EXPECT_TRUE(shows(last, 18, 12, std::string(58, ' '), 0, 0));
  EXPECT_TRUE(shows(last, 18, 10, cp437({196}), 4, 0));
  EXPECT_TRUE(shows(last, 18, 71, cp437({196}), 4, 0));
  EXPECT_TRUE(shows_run(last, 5, 10, 196, 62, 4, 0));
  EXPECT_TRUE(shows_run(last, 11, 12, 196, 26, 1, 0));
  EXPECT_TRUE(shows(last, 11, 40, "+", 1, 0));
  EXPECT_TRUE(shows_column(last, 14, 16, 40, 195, 1, 0));
  EXPECT_TRUE(
      shows(last, 20, 11, "Please send a donation to UNICEF, help children of war zones!", 12, 0));
}

TEST_F(ErrorTrapTest, AnErrorInsideTheSetupIsNotCaught) {
  runner.makes_folders = false;  // md fails, so ver.txt cannot be written
  device.queue_key(Key::character_key('a'));
  try {
    run::enter_error_trap(services, platform::kPathNotFound);
    FAIL() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.number(), platform::kPathNotFound);
  }
  EXPECT_EQ(runner.lines.size(), kSetupCommands.size());
}

TEST_F(ErrorTrapTest, AbortMessageShowsTheNumberForTenSeconds) {
  const struct {
    int number;
    std::string shown;
  } cases[] = {
      {53, " 53 "},
      {5, " 5 "},
      {62, " 62 "},
      {75, " 75 "},
  };
  for (const auto& c : cases) {
    TemporaryDrive clean(DriveLayout::kWindows);
    platform::TestDevice keys;
    platform::Drive drive_c_of(clean.root());
    RecordingRunner commands(clean);
    platform::Services trap(keys, drive_c_of, commands);
    run::enter_error_trap(trap, c.number);

    const auto& s = trap.screen();
    const std::string text = "Program aborted. Error n" + cp437({248}) + c.shown + "detected";
    EXPECT_TRUE(shows(s, 10, 24, text, 11, 0));
    EXPECT_TRUE(shows_black(s, 10, 10, 24 + int(text.size()), 70));
    EXPECT_TRUE(shows_run(s, 11, 12, 196, 26, 9, 0));
    EXPECT_TRUE(shows(s, 11, 40, "+", 9, 0));
    EXPECT_TRUE(
        shows(s, 20, 11, "Please send a donation to UNICEF, help children of war zones!", 4, 0));
    EXPECT_EQ(keys.pauses(), std::vector<int>{10});
    EXPECT_TRUE(commands.lines.empty());
    EXPECT_FALSE(std::filesystem::exists(clean.store()));
  }
}

}  // namespace
}  // namespace ombrelix::testing
