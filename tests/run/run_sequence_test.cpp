#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "store/store_paths.h"
#include "support/case_names.h"
#include "support/golden_screen.h"
#include "support/listing_fixture.h"
#include "support/store_fixture.h"

namespace ombrelix::run {
namespace {

using Lines = std::vector<std::string>;
using detect::listing_entry;

const std::string kVolume = " Volume in drive C is WIN98";
const std::string kRegedit = listing_entry("REGEDIT", "EXE", "120,320");
const std::string kRegeditGrown = listing_entry("REGEDIT", "EXE", "121,856");
const std::string kReadme = listing_entry("README", "TXT", "99");
const std::string kNewApp = listing_entry("NEWAPP", "EXE", "4,096");
const std::string kOldWallpaper = "\"Wallpaper\"=\"(None)\"";
const std::string kNewWallpaper = "\"Wallpaper\"=\"C:\\\\WINDOWS\\\\Clouds.bmp\"";

// Header lines with their time of day left out: the title screen's animation decides how
// much virtual time passes before the scans.
Lines without_time(Lines lines) {
  for (std::string& line : lines)
    if (line.starts_with("************") && line.size() > 8)
      line.replace(line.size() - 8, 8, "hh:mm:ss");
  return lines;
}

// A whole run on a store folder whose snapshots the test wrote beforehand. The commands are
// only recorded, so the current copies are the test's files and the run logs stay behind
// (the cleanup's "del" does nothing) for the test to read.
class RunSequenceTest : public ::testing::Test, public testing::StoreFixture {
 protected:
  RunSequenceTest() {
    device.answer_waits_with(platform::Key::character_key(' '));
    drive.write_store("win.1st", {kVolume});
    drive.write_store("winsys.1st", {kVolume});
    unchanged("win_ini", {"[windows]", "Wallpaper=(None)", "load="});
    unchanged("sys_ini", {"[boot]", "shell=Explorer.exe"});
    drive.write_store("win.dir", {kVolume, kRegedit, kReadme});
    drive.write_store("wincomp.dir", {kVolume, kRegedit, kReadme});
    drive.write_store("winsys.dir", {kVolume, kReadme});
    drive.write_store("winc_sys.dir", {kVolume, kReadme});
    drive.write_store("ver.txt", {"", "Windows 98 [Version 4.10.2222]", ""});
    drive.write_store("reg.txt", {"REGEDIT4", "", "[HKEY_USERS\\.Default]", kOldWallpaper});
    drive.write_store("reg.now", {"REGEDIT4", "", "[HKEY_USERS\\.Default]", kOldWallpaper});
  }

  void unchanged(const std::string& stem, const Lines& lines) {
    drive.write_store(stem + ".dir", lines);
    drive.write_store(stem + ".tmp", lines);
  }

  void make_worked_example_changes() {
    drive.write_store("win_ini.tmp", {"[windows]", "Wallpaper=C:\\WINDOWS\\Clouds.bmp", "load="});
    drive.write_store("wincomp.dir", {kVolume, kNewApp, kRegeditGrown, kReadme});
    drive.write_store("reg.now", {"REGEDIT4", "", "[HKEY_USERS\\.Default]", kNewWallpaper});
  }

  // The screens as the pauses of the four file scans began, and as the final phase's first
  // pause began: the last six pauses of a complete run are those and the final 2 seconds.
  const platform::ScreenModel& at_scan_pause(int scan) {
    const auto& screens = device.screens_at_pauses;
    return screens.at(screens.size() - 6 + scan);
  }
  const platform::ScreenModel& before_report() {
    return device.screens_at_pauses.at(device.screens_at_pauses.size() - 2);
  }
  static std::string text(const platform::ScreenModel& screen, int row, int column, int length) {
    return testing::screen_text(screen, row, column, length);
  }

  Lines commands_without_viewer() const {
    Lines lines = runner.lines;
    // The report viewer runs the version command of its own before the cleanup.
    const auto cleanup = std::find(lines.begin(), lines.end(), store::kRunCleanup.front());
    if (cleanup != lines.begin() && *(cleanup - 1) == store::kVersionCommand)
      lines.erase(cleanup - 1);
    return lines;
  }
};

TEST_F(RunSequenceTest, CommandLinesOfACompleteRun) {
  run_program(services);
  Lines expected{std::string(store::kWinIniSnapshot),        std::string(store::kSystemIniSnapshot),
                 std::string(store::kWindowsSnapshot),       std::string(store::kSystemSnapshot),
                 std::string(store::kVersionCommand),        std::string(store::kRegistryExport),
                 std::string(store::kRotateRegistryBaseline)};
  expected.insert(expected.end(), store::kRunCleanup.begin(), store::kRunCleanup.end());
  expected.insert(expected.end(), store::kBaselineRefresh.begin(), store::kBaselineRefresh.end());
  EXPECT_EQ(commands_without_viewer(), expected);
  const std::vector<int> tail(device.pauses().end() - 6, device.pauses().end());
  EXPECT_EQ(tail, (std::vector<int>{1, 1, 1, 1, 1, 2}));
}

TEST_F(RunSequenceTest, NoChangesGiveTwoLinesPerLogAndTheNoticePerScan) {
  run_program(services);
  for (const char* log : {"w_inilog", "s_inilog", "win_log", "wsys_log", "reg_log"}) {
    for (const char* kind : {".txt", ".tmp"}) {
      const Lines lines = drive.store_lines(std::string(log) + kind);
      ASSERT_EQ(lines.size(), 2u) << log << kind;
      EXPECT_EQ(lines[1], "end of report") << log << kind;
    }
  }
  for (int scan = 0; scan < 4; ++scan)
    EXPECT_EQ(text(at_scan_pause(scan), 18, 31, 19), "No changes detected") << scan;
  EXPECT_EQ(text(before_report(), 18, 31, 19), "No changes detected");
}

TEST_F(RunSequenceTest, WorkedExampleLogsLineForLine) {
  drive.write_store("w_inilog.txt",
                    {"************ Win.ini report - 03-14-1999 - 18:40:12", "end of report"});
  make_worked_example_changes();
  run_program(services);

  EXPECT_EQ(without_time(drive.store_lines("w_inilog.tmp")),
            (Lines{"************ Win.ini report - 03-15-1999 - hh:mm:ss",
                   "new\\changed ==>Wallpaper=C:\\WINDOWS\\Clouds.bmp", "end of report"}));
  EXPECT_EQ(without_time(drive.store_lines("s_inilog.tmp")),
            (Lines{"************ System.ini report  - 03-15-1999 - hh:mm:ss", "end of report"}));
  EXPECT_EQ(without_time(drive.store_lines("win_log.tmp")),
            (Lines{"************ Windows report - 03-15-1999 - hh:mm:ss",
                   "new file or change ===>NEWAPP   EXE       ",
                   "size variation =======>REGEDIT  EXE       ",
                   "      120,320  =======>      121,856 bytes", "end of report"}));
  EXPECT_EQ(without_time(drive.store_lines("reg_log.tmp")),
            (Lines{"************ Windows registry report - 03-15-1999 - hh:mm:ss",
                   "new\\changed ==>" + kNewWallpaper, "end of report"}));
  EXPECT_EQ(without_time(drive.store_lines("w_inilog.txt")),
            (Lines{"************ Win.ini report - 03-14-1999 - hh:mm:ss", "end of report",
                   "************ Win.ini report - 03-15-1999 - hh:mm:ss",
                   "new\\changed ==>Wallpaper=C:\\WINDOWS\\Clouds.bmp", "end of report"}));
  // The history logs got the same sections as the run logs.
  for (const char* log : {"s_inilog", "win_log", "wsys_log", "reg_log"})
    EXPECT_EQ(without_time(drive.store_lines(std::string(log) + ".txt")),
              without_time(drive.store_lines(std::string(log) + ".tmp")))
        << log;

  EXPECT_EQ(text(at_scan_pause(0), 18, 30, 25), "Changes found in Win.ini ");
  EXPECT_EQ(text(at_scan_pause(1), 18, 31, 19), "No changes detected");
  EXPECT_EQ(text(at_scan_pause(2), 14, 12, 26), "Changes found in Windows  ");
  EXPECT_EQ(text(at_scan_pause(2), 15, 12, 25), "new files or changes = 1 ");
  EXPECT_EQ(text(at_scan_pause(2), 16, 12, 19), "size variation = 1 ");
  EXPECT_EQ(text(before_report(), 18, 26, 30), "Changes found in Win registry ");
  EXPECT_EQ(text(before_report(), 10, 29, 34), " Windows 95\\98 registry           ");
  // The Windows counters still stand at the end of the scans; the system directory had none.
  EXPECT_EQ(text(before_report(), 15, 12, 25), "new files or changes = 1 ");
  EXPECT_NE(text(before_report(), 15, 43, 22), "new files or changes =");
}

TEST_F(RunSequenceTest, FinalScreen) {
  run_program(services);
  EXPECT_TRUE(testing::matches_golden(services.screen(), "run/golden/final.txt"));
}

TEST_F(RunSequenceTest, SystemThatIsNotWindows9xSkipsTheRegistry) {
  drive.write_store("ver.txt", {"", "Windows Millennium [Version 4.90.3000]", ""});
  make_worked_example_changes();
  run_program(services);
  EXPECT_TRUE(drive.store_has("reg_log.tmp"));
  EXPECT_TRUE(drive.store_lines("reg_log.tmp").empty());
  EXPECT_FALSE(drive.store_has("reg_log.txt"));
  EXPECT_EQ(drive.store_lines("reg.now").back(), kNewWallpaper);
  EXPECT_EQ(drive.store_lines("reg.txt").back(), kOldWallpaper);
  for (const std::string_view registry_command :
       {store::kRegistryExport, store::kRotateRegistryBaseline})
    EXPECT_EQ(std::count(runner.lines.begin(), runner.lines.end(), registry_command), 0)
        << registry_command;
  // After the Windows\system scan's pause comes the final phase's, with no banner between.
  EXPECT_EQ(text(before_report(), 10, 30, 33), "Windows\\system directory         ");
  const std::vector<int> tail(device.pauses().end() - 6, device.pauses().end());
  EXPECT_EQ(tail, (std::vector<int>{1, 1, 1, 1, 1, 2}));
}

// Run logs that a run ended early left behind: this run appends to them, and the no-change
// check reads the old section's first two lines.
TEST_F(RunSequenceTest, LeftoverRunLogsDecideTheNotice) {
  const std::string old_header = "************ Win.ini report - 03-14-1999 - 18:40:12";
  drive.write_store("w_inilog.tmp", {old_header, "end of report"});
  drive.write_store("s_inilog.tmp", {"************ System.ini report  - 03-14-1999 - 18:40:13",
                                     "new\\changed ==>shell=progman.exe", "end of report"});
  make_worked_example_changes();
  run_program(services);

  EXPECT_EQ(text(at_scan_pause(0), 18, 31, 19), "No changes detected");
  EXPECT_NE(text(at_scan_pause(1), 18, 31, 19), "No changes detected");
  EXPECT_EQ(without_time(drive.store_lines("w_inilog.tmp")),
            (Lines{"************ Win.ini report - 03-14-1999 - hh:mm:ss", "end of report",
                   "************ Win.ini report - 03-15-1999 - hh:mm:ss",
                   "new\\changed ==>Wallpaper=C:\\WINDOWS\\Clouds.bmp", "end of report"}));
}

struct AbortCase {
  const char* name;
  std::vector<const char*> missing;
  std::size_t commands_run;  // before the failing open
  bool says_how_to_go_on;    // the report names the file and the ways on
};

// On a store folder that has seen a run: what a run needs and finds missing at its start
// stops it before any scan, so that no history log is appended to again; a current copy
// that its command did not write stops it where it is opened.
class RunAbortTest : public RunSequenceTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(RunAbortTest, MissingFileEndsTheRunWithTheAbortMessage) {
  drive.write_store("wsys_log.txt", {"************ Windows\\System report", "end of report"});
  for (const char* missing : GetParam().missing)
    std::filesystem::remove(drive.store(missing));
  const RunOutcome outcome = run_program(services);
  EXPECT_EQ(text_at(10, 24, 25), "Program aborted. Error n\xF8");
  EXPECT_EQ(text_at(10, 49, 4 + 8), " 53 detected");
  EXPECT_EQ(device.pauses().back(), 10);
  EXPECT_EQ(runner.lines.size(), GetParam().commands_run);
  EXPECT_EQ(outcome.report.find(std::string("; ") + GetParam().missing.front() +
                                " is missing from the store folder: ombrelix "
                                "--retake-baselines takes the present state") != std::string::npos,
            GetParam().says_how_to_go_on)
      << outcome.report;
  EXPECT_EQ(drive.store_lines("wsys_log.txt").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunAbortTest,
    ::testing::Values(AbortCase{"FirstSnapshot", {"winsys.1st"}, 0, true},
                      AbortCase{"WindowsBaseline", {"win.dir"}, 0, true},
                      AbortCase{"SettingsCurrentCopy", {"sys_ini.tmp"}, 2, false},
                      AbortCase{"RegistryBaseline", {"reg.txt", "reg.now"}, 0, true}),
    testing::NameOfCase());

// A listing line laid out as the log example counts its columns: the 14-character size field
// is seven blanks followed by the seven-character number.
std::string example_entry(std::string name, std::string extension, const std::string& size) {
  name.resize(8, ' ');
  extension.resize(3, ' ');
  return name + " " + extension + " " + std::string(14 - size.size(), ' ') + size +
         " 03-15-99  9:01a";
}

TEST_F(RunSequenceTest, WorkedExampleWindowsLogLineForLine) {
  drive.write_store("win.dir", {kVolume, example_entry("REGEDIT", "EXE", "120,320"),
                                example_entry("README", "TXT", "99")});
  drive.write_store("wincomp.dir", {kVolume, example_entry("NEWAPP", "EXE", "4,096"),
                                    example_entry("REGEDIT", "EXE", "121,856"),
                                    example_entry("README", "TXT", "99")});
  run_program(services);

  const Lines expected{
      "************ Windows report - 03-15-1999 - hh:mm:ss",
      "new file or change ===>NEWAPP" + std::string(3, ' ') + "EXE" + std::string(7, ' '),
      "size variation =======>REGEDIT" + std::string(2, ' ') + "EXE" + std::string(7, ' '),
      std::string(7, ' ') + "120,320 =======>" + std::string(7, ' ') + "121,856bytes",
      "end of report"};
  EXPECT_EQ(without_time(drive.store_lines("win_log.tmp")), expected);
  EXPECT_EQ(without_time(drive.store_lines("win_log.txt")), expected);
}

// The key stays queued through every later pause, none of which it shortens, and is the
// answer to the report viewer's first key pause.
TEST_F(RunSequenceTest, AKeyPressedDuringTheTitleScreenEndsTheFirstKeyPauseOfTheReport) {
  device.answer_waits_with(std::nullopt);  // a key pause that found no key would starve
  device.press_during_pause(1, platform::Key::character_key('x'));
  drive.write_store("win_ini.tmp", {"[windows]", "Wallpaper=C:\\WINDOWS\\Clouds.bmp", "load="});
  run_program(services);

  EXPECT_EQ(device.queued_keys(), 0u);
  EXPECT_EQ(text_at(10, 32, 18), "Scanning complete.");
  EXPECT_EQ(device.pauses().back(), 2);
}

// An append that fails at the Windows directory's first finding stops the run inside the
// comparison: the history log has the record, the run log does not, the progress bar is not
// wiped, and no command after the scan's snapshot runs.
TEST_F(RunSequenceTest, AnErrorInTheMiddleOfAComparisonEndsTheRunThere) {
  make_worked_example_changes();
  runner.before_each = [this](std::string_view line) {
    if (line != store::kWindowsSnapshot)
      return;
    std::filesystem::remove(drive.store("win_log.tmp"));
    std::filesystem::create_directory(drive.store("win_log.tmp"));
  };
  run_program(services);

  EXPECT_EQ(text_at(10, 24, 25), "Program aborted. Error n\xF8");
  EXPECT_EQ(text_at(10, 49, 12), " 75 detected");
  EXPECT_EQ(without_time(drive.store_lines("win_log.txt")),
            (Lines{"************ Windows report - 03-15-1999 - hh:mm:ss",
                   "new file or change ===>NEWAPP   EXE       "}));
  EXPECT_EQ(runner.lines.back(), store::kWindowsSnapshot);
  EXPECT_EQ(drive.store_lines("w_inilog.tmp").back(), "end of report");
  // Win.ini and System.ini left the position at 17: the volume line ticked row 16, the new
  // file row 15, and the error came before its step.
  for (const int row : {16, 15})
    EXPECT_EQ(colour_at(row, 4), testing::colour(10, 6)) << row;
  EXPECT_EQ(colour_at(14, 4), testing::colour(0, 0));
  const std::vector<int> tail(device.pauses().end() - 3, device.pauses().end());
  EXPECT_EQ(tail, (std::vector<int>{1, 1, 10}));
}

// A store folder set up where the probe failed has no registry baseline. The first run whose
// probe passes takes the export and writes the header, then finds no baseline to compare
// with; the next run makes that export the baseline and goes on.
TEST_F(RunSequenceTest, ARegistryWatchedOnlyAfterTheSetupGoesOnByItselfAfterOneAbort) {
  drive.write_store("ver.txt", {"", "Windows Millennium [Version 4.90.3000]", ""});
  std::filesystem::remove(drive.store("reg.txt"));
  std::filesystem::remove(drive.store("reg.now"));
  runner.before_each = [this](std::string_view line) {
    if (line == store::kVersionCommand)
      drive.write_store("ver.txt", {"", "Windows 98 [Version 4.10.2222]", ""});
    if (line == store::kRegistryExport)
      drive.write_store("reg.now", {"REGEDIT4", "", "[HKEY_USERS\\.Default]", kOldWallpaper});
  };
  EXPECT_EQ(run_program(services).end, RunOutcome::End::kAborted);
  EXPECT_EQ(drive.store_lines("reg_log.tmp").size(), 1u);
  EXPECT_EQ(drive.store_lines("reg_log.txt").size(), 1u);
  EXPECT_TRUE(drive.store_has("reg.now"));

  runner.lines.clear();
  device.screens_at_pauses.clear();
  run_program(services);
  ASSERT_FALSE(runner.lines.empty());
  EXPECT_EQ(runner.lines.front(), store::kRotateRegistryBaseline);
  EXPECT_TRUE(std::any_of(device.screens_at_pauses.begin(), device.screens_at_pauses.end(),
                          [](const platform::ScreenModel& shown) {
                            return text(shown, 18, 14, 54) ==
                                   "The registry baseline of the last run is put in place.";
                          }));
}

}  // namespace
}  // namespace ombrelix::run

namespace ombrelix::run {
namespace {

// No store folder and commands that do nothing: the first-run setup, inside the trap, fails
// to open ver.txt. That error is not trapped again; it leaves the run.
TEST(RunSequenceTrapTest, ErrorInsideTheTrapLeavesTheRun) {
  testing::StoreFixture fx;
  std::filesystem::remove_all(fx.drive.store());
  fx.device.answer_waits_with(platform::Key::character_key(' '));
  try {
    run_program(fx.services);
    FAIL() << "the error inside the trap was caught";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.number(), platform::kPathNotFound);
  }
  EXPECT_EQ(fx.runner.lines.front(), store::kMakeStoreFolder);
  EXPECT_EQ(fx.runner.lines.back(), store::kVersionCommand);
}

}  // namespace
}  // namespace ombrelix::run
