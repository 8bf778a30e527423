/*
 * Enters the error trap with a chosen error number and checks the resulting screen, recorded
 * commands, pauses and store folder. Path not found leads to the disclaimer, where Escape ends
 * without a trace and another key starts the setup; the other numbers tried here lead to the abort
 * message. Commands go to a recording runner and keys come from a test device, so a key is queued
 * or scheduled before the trap is entered. Tests that loop over cases build their own drive,
 * device and runner for each case.
 */
#include "run/error_trap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/key.h"
#include "support/golden_screen.h"
#include "support/screen_check.h"
#include "support/screen_test.h"

namespace ombrelix::testing {
namespace {

using platform::Key;

// The setup's commands in order: md comes first because the redirections and copies after it write
// into that folder, and each source is saved twice, as .1st and as .dir.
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
// Kept apart from the list because it is expected last, and only for some version lines.
const std::string kSetupExport = "start /w c:\\windows\\regedit -e c:\\windows\\ombrelix\\reg.txt";

class ErrorTrapTest : public ScreenTest {};

TEST_F(ErrorTrapTest, DisclaimerAndEscapeCreateNothing) {
  device.queue_key(Key::character_key(27));
  run::enter_error_trap(services, platform::kPathNotFound);

  EXPECT_TRUE(matches_golden(screen(), "run/golden/disclaimer.txt"));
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
    // A fresh drive per case, since a store folder made by one answer would spoil the existence
    // check of the next.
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
    // The single key was consumed, whether or not it started the setup.
    EXPECT_EQ(keys.queued_keys(), 0u);
  }
}

TEST_F(ErrorTrapTest, DisclaimerWaitsForAKeyPressedLater) {
  // No key is queued when the disclaimer appears, so the trap has to keep waiting for this one.
  device.press_at(30, Key::character_key('y'));
  run::enter_error_trap(services, platform::kPathNotFound);
  EXPECT_EQ(runner.lines.front(), "md c:\\windows\\ombrelix");
}

// The export depends on how the version line begins: the match respects case and allows no blank
// in front, so "windows 98" and " Windows 98" are both turned down.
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
    // Notes how many pauses were already over before each command, which shows where the pauses
    // fall between the commands.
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
    // File number 3 must be free again once the setup is over.
    EXPECT_FALSE(trap.files().is_open(3));
  }
}

TEST_F(ErrorTrapTest, SetupScreens) {
  device.queue_key(Key::character_key('a'));
  std::vector<platform::ScreenModel> at_commands;
  runner.before_each = [&](std::string_view) { at_commands.push_back(screen()); };
  run::enter_error_trap(services, platform::kPathNotFound);

  ASSERT_FALSE(at_commands.empty());
  // Before the first command, the disclaimer is gone.
  EXPECT_TRUE(matches_golden(at_commands.front(), "run/golden/setup_starting.txt"));
  // The pauses last 1, 2 and 3 seconds, so index 1 is the screen at the 2-second one.
  ASSERT_EQ(device.screens_at_pauses.size(), 3u);
  EXPECT_TRUE(matches_golden(device.screens_at_pauses[1], "run/golden/setup_mirrored.txt"));
  EXPECT_TRUE(matches_golden(screen(), "run/golden/setup_complete.txt"));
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
  // All ten listed commands were issued despite the failed md; the error came before a registry
  // export could follow.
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
    if (c.number == 53) {
      EXPECT_TRUE(matches_golden(s, "run/golden/abort.txt"));
    }
    // Code 248 is the degree sign in code page 437, and the number carries a blank on each side.
    const std::string text = "Program aborted. Error n" + cp437({248}) + c.shown + "detected";
    EXPECT_TRUE(shows(s, 10, 24, text, 11, 0));
    // The black stretch starts right behind the text, one column earlier for 5 than for 53.
    EXPECT_TRUE(shows_black(s, 10, 10, 24 + int(text.size()), 70));
    EXPECT_EQ(keys.pauses(), std::vector<int>{10});
    EXPECT_TRUE(commands.lines.empty());
    EXPECT_FALSE(std::filesystem::exists(clean.store()));
  }
}

}  // namespace
}  // namespace ombrelix::testing
