// Whole starts of the program on a small Windows 98 drive, through the real command
// interpreter: the first run's setup, then runs that find nothing or the changes of the log
// examples, a system that is not Windows 95/98, and a run that a missing baseline stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "creg/hive_key.h"
#include "creg/hive_writer.h"
#include "platform/command/interpreter.h"
#include "run/run_sequence.h"
#include "store/store_paths.h"
#include "support/store_fixture.h"

namespace ombrelix::run {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr platform::LocalTime kSetupDay{1999, 3, 13, 12, 0, 0, 0};
constexpr platform::LocalTime kDayBefore{1999, 3, 14, 18, 40, 12, 0};
constexpr platform::LocalTime kExampleDay = testing::kRunStart;

const char* const kRunLogs[] = {"w_inilog.tmp", "s_inilog.tmp", "win_log.tmp", "wsys_log.tmp",
                                "reg_log.tmp"};
const char* const kHistoryLogs[] = {"w_inilog.txt", "s_inilog.txt", "win_log.txt", "wsys_log.txt",
                                    "reg_log.txt"};

Lines without_time(Lines lines) {
  for (std::string& line : lines)
    if (line.starts_with("************") && line.size() > 8)
      line.replace(line.size() - 8, 8, "hh:mm:ss");
  return lines;
}

// What one start of the program left to look at.
struct Start {
  // The store folder's files as the run cleanup began, before the run logs were deleted.
  std::map<std::string, Lines> before_cleanup;
  std::vector<platform::ScreenModel> screens_at_pauses;
  std::vector<int> pauses;
  std::optional<platform::ScreenModel> final_screen;

  // The screens as the four file scans' pauses and the final phase's first pause began.
  const platform::ScreenModel& at_scan_pause(int scan) const {
    return screens_at_pauses.at(screens_at_pauses.size() - 6 + scan);
  }
  const platform::ScreenModel& before_report() const {
    return screens_at_pauses.at(screens_at_pauses.size() - 2);
  }
};

std::string text(const platform::ScreenModel& screen, int row, int column, int length) {
  return testing::screen_text(screen, row, column, length);
}

// A drive C: holding a small Windows installation: win.ini, system.ini, a few files in
// c:\windows and c:\windows\system, the registry hives and, for Windows 98, COMMAND.COM with
// its version text.
class Installation {
 public:
  explicit Installation(bool windows98) : folders_(testing::DriveLayout::kWindowsSystem) {
    if (windows98)
      write(folders_.root() / "COMMAND.COM", "MZ....Windows 98 [Version 4.10.2222]....");
    set_win_ini("Wallpaper=(None)");
    write(windows() / "system.ini", "[boot]\r\nshell=Explorer.exe\r\n");
    sized(windows() / "REGEDIT.EXE", 120'320);
    sized(windows() / "README.TXT", 99);
    sized(windows() / "OLDAPP.TXT", 5'000);
    sized(windows() / "system" / "KRNL386.EXE", 75'490);
    sized(windows() / "system" / "COMMDLG.DLL", 97'936);
    set_wallpaper("(None)");
  }

  fs::path windows() const { return folders_.windows(); }
  const testing::TemporaryDrive& folders() const { return folders_; }

  void set_win_ini(const std::string& wallpaper_line) {
    write(windows() / "win.ini", "[windows]\r\n" + wallpaper_line + "\r\nload=\r\nrun=\r\n");
  }
  void set_wallpaper(const std::string& wallpaper) {
    tools::creg::HiveKey machine;
    machine.key("SOFTWARE\\Microsoft\\Windows\\CurrentVersion")
        .set_string("ProductName", "Microsoft Windows 98");
    tools::creg::write_hive(windows() / "SYSTEM.DAT", machine);
    tools::creg::HiveKey users;
    users.key(".Default\\Control Panel\\Desktop")
        .set_string("Wallpaper", wallpaper)
        .set_string("TileWallpaper", "0");
    tools::creg::write_hive(windows() / "USER.DAT", users);
  }

  // The changes of the log examples: a line of win.ini, a new program with an old file gone
  // (the listing's file count stays as it was), a grown program, a registry value.
  void make_example_changes() {
    set_win_ini("Wallpaper=C:\\WINDOWS\\Clouds.bmp");
    sized(windows() / "NEWAPP.EXE", 4'096);
    fs::remove(windows() / "OLDAPP.TXT");
    sized(windows() / "REGEDIT.EXE", 121'856);
    set_wallpaper("C:\\WINDOWS\\Clouds.bmp");
  }

  // `during` sees each command line before it runs.
  Start start(platform::LocalTime at, std::function<void(std::string_view)> during = {}) {
    Start result;
    testing::ScreenRecordingDevice device(at);
    device.answer_waits_with(platform::Key::character_key(' '));
    platform::Drive drive(folders_.root());
    platform::command::Interpreter interpreter(drive);
    testing::RecordingRunner runner(interpreter);
    runner.before_each = [&](std::string_view line) {
      if (during)
        during(line);
      if (line != store::kRunCleanup.front())
        return;
      for (const auto& entry : fs::directory_iterator(folders_.store()))
        result.before_cleanup[entry.path().filename().string()] =
            folders_.store_lines(entry.path().filename().string());
    };
    platform::Services services(device, drive, runner);
    run_program(services);
    services.close_all();
    result.screens_at_pauses = device.screens_at_pauses;
    result.pauses = device.pauses();
    result.final_screen = services.screen();
    return result;
  }

  std::string store_bytes(std::string_view name) const {
    return testing::read_bytes(folders_.store(name));
  }

 private:
  static void write(const fs::path& file, const std::string& bytes) {
    testing::write_bytes(file, bytes);
  }
  static void sized(const fs::path& file, std::size_t size) { write(file, std::string(size, 'x')); }

  testing::TemporaryDrive folders_;
};

class CompleteRunsTest : public ::testing::Test {
 protected:
  explicit CompleteRunsTest(bool windows98 = true) : drive_(windows98) {
    drive_.start(kSetupDay);
    for (const char* baseline : {"win.dir", "winsys.dir", "win_ini.dir", "sys_ini.dir"})
      EXPECT_TRUE(drive_.folders().store_has(baseline)) << baseline;
  }
  const testing::TemporaryDrive& folders() const { return drive_.folders(); }

  Installation drive_;
};

TEST_F(CompleteRunsTest, RunWithoutChanges) {
  const Start run = drive_.start(kExampleDay);

  for (const char* log : kRunLogs) {
    ASSERT_TRUE(run.before_cleanup.contains(log)) << log;
    const Lines& lines = run.before_cleanup.at(log);
    ASSERT_EQ(lines.size(), 2u) << log;
    EXPECT_TRUE(lines[0].starts_with("************ ")) << log;
    EXPECT_TRUE(lines[0].find(" - 03-15-1999 - ") != std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "end of report") << log;
  }
  for (const char* log : kHistoryLogs)
    EXPECT_EQ(folders().store_lines(log).size(), 2u) << log;
  for (int scan = 0; scan < 4; ++scan)
    EXPECT_EQ(text(run.at_scan_pause(scan), 18, 31, 19), "No changes detected") << scan;
  EXPECT_EQ(text(run.before_report(), 18, 31, 19), "No changes detected");
  EXPECT_EQ(text(run.before_report(), 10, 29, 34), " Windows 95\\98 registry           ");

  // The cleanup removed the run's files; the registry export became the baseline.
  for (const char* gone :
       {"wincomp.dir", "winc_sys.dir", "win_ini.tmp", "sys_ini.tmp", "w_inilog.tmp", "s_inilog.tmp",
        "win_log.tmp", "wsys_log.tmp", "reg_log.tmp", "reg.now"})
    EXPECT_FALSE(folders().store_has(gone)) << gone;
  EXPECT_EQ(folders().store_lines("reg.txt"), run.before_cleanup.at("reg.txt"));
  EXPECT_EQ(text(*run.final_screen, 10, 32, 18), "Scanning complete.");
  EXPECT_EQ(run.pauses.back(), 2);
}

// The run of the log examples, on 03-15-1999 after a run on 03-14-1999 that found nothing.
TEST_F(CompleteRunsTest, RunWithTheExampleChanges) {
  drive_.start(kDayBefore);
  drive_.make_example_changes();
  const Start run = drive_.start(kExampleDay);

  EXPECT_EQ(without_time(run.before_cleanup.at("w_inilog.tmp")),
            (Lines{"************ Win.ini report - 03-15-1999 - hh:mm:ss",
                   "new\\changed ==>Wallpaper=C:\\WINDOWS\\Clouds.bmp", "end of report"}));
  EXPECT_EQ(without_time(run.before_cleanup.at("s_inilog.tmp")),
            (Lines{"************ System.ini report  - 03-15-1999 - hh:mm:ss", "end of report"}));

  // The two records stand in the order the listing gives the two files.
  const Lines& listing = run.before_cleanup.at("wincomp.dir");
  const auto position = [&](const std::string& name) {
    return std::find_if(listing.begin(), listing.end(),
                        [&](const std::string& line) { return line.starts_with(name); }) -
           listing.begin();
  };
  const Lines new_file{"new file or change ===>NEWAPP   EXE       "};
  const Lines size_variation{"size variation =======>REGEDIT  EXE       ",
                             "      120,320  =======>      121,856 bytes"};
  Lines windows{"************ Windows report - 03-15-1999 - hh:mm:ss"};
  const bool new_file_first = position("NEWAPP ") < position("REGEDIT ");
  for (const Lines* records : new_file_first ? std::vector{&new_file, &size_variation}
                                             : std::vector{&size_variation, &new_file})
    windows.insert(windows.end(), records->begin(), records->end());
  windows.push_back("end of report");
  EXPECT_EQ(without_time(run.before_cleanup.at("win_log.tmp")), windows);

  const Lines& export_now = folders().store_lines("reg.txt");
  const auto wallpaper =
      std::find_if(export_now.begin(), export_now.end(),
                   [](const std::string& line) { return line.starts_with("\"Wallpaper\"="); });
  ASSERT_NE(wallpaper, export_now.end());
  EXPECT_EQ(without_time(run.before_cleanup.at("reg_log.tmp")),
            (Lines{"************ Windows registry report - 03-15-1999 - hh:mm:ss",
                   "new\\changed ==>" + *wallpaper, "end of report"}));

  EXPECT_EQ(without_time(folders().store_lines("w_inilog.txt")),
            (Lines{"************ Win.ini report - 03-14-1999 - hh:mm:ss", "end of report",
                   "************ Win.ini report - 03-15-1999 - hh:mm:ss",
                   "new\\changed ==>Wallpaper=C:\\WINDOWS\\Clouds.bmp", "end of report"}));

  EXPECT_EQ(text(run.at_scan_pause(0), 18, 30, 25), "Changes found in Win.ini ");
  EXPECT_EQ(text(run.at_scan_pause(1), 18, 31, 19), "No changes detected");
  EXPECT_EQ(text(run.at_scan_pause(2), 15, 12, 25), "new files or changes = 1 ");
  EXPECT_EQ(text(run.at_scan_pause(2), 16, 12, 19), "size variation = 1 ");
  EXPECT_EQ(text(run.at_scan_pause(3), 18, 31, 19), "No changes detected");
  EXPECT_EQ(text(run.before_report(), 18, 26, 30), "Changes found in Win registry ");

  // The baselines were taken anew at the end: the next run finds nothing.
  const Start next = drive_.start({1999, 3, 16, 8, 0, 0, 0});
  for (const char* log : kRunLogs)
    EXPECT_EQ(next.before_cleanup.at(log).size(), 2u) << log;
}

class NotWindows9xTest : public CompleteRunsTest {
 protected:
  NotWindows9xTest() : CompleteRunsTest(false) {}
};

TEST_F(NotWindows9xTest, RegistryIsLeftAlone) {
  EXPECT_FALSE(folders().store_has("reg.txt"));
  drive_.make_example_changes();
  const Start run = drive_.start(kExampleDay);
  ASSERT_TRUE(run.before_cleanup.contains("reg_log.tmp"));
  EXPECT_TRUE(run.before_cleanup.at("reg_log.tmp").empty());
  for (const char* untouched : {"reg_log.tmp", "reg_log.txt", "reg.txt", "reg.now"})
    EXPECT_FALSE(folders().store_has(untouched)) << untouched;
  // After the Windows\system scan's pause comes the final phase's: no registry banner between.
  EXPECT_EQ(text(run.before_report(), 10, 30, 24), "Windows\\system directory");
  EXPECT_EQ(std::vector<int>(run.pauses.end() - 6, run.pauses.end()),
            (std::vector<int>{1, 1, 1, 1, 1, 2}));
  // The file scans ran as on any system.
  EXPECT_EQ(run.before_cleanup.at("w_inilog.tmp").size(), 3u);
}

// A baseline deleted by hand while the run goes on stops the run at its scan; the next run
// appends to the run logs it left and the no-change check reads their old lines.
TEST_F(CompleteRunsTest, MissingBaselineStopsTheRunAndItsLogsAreLeftBehind) {
  std::map<std::string, std::string> baselines;
  for (const char* baseline : {"winsys.dir", "win_ini.dir", "sys_ini.dir", "reg.txt"})
    baselines[baseline] = drive_.store_bytes(baseline);
  const std::string windows_baseline = drive_.store_bytes("win.dir");

  const Start stopped = drive_.start(kDayBefore, [this](std::string_view line) {
    if (line == store::kWindowsSnapshot)
      fs::remove(folders().store("win.dir"));
  });
  EXPECT_EQ(text(*stopped.final_screen, 10, 24, 25), "Program aborted. Error n\xF8");
  EXPECT_EQ(text(*stopped.final_screen, 10, 49, 12), " 53 detected");
  EXPECT_EQ(stopped.pauses.back(), 10);
  EXPECT_TRUE(stopped.before_cleanup.empty());
  for (const auto& [name, bytes] : baselines)
    EXPECT_EQ(drive_.store_bytes(name), bytes) << name;
  EXPECT_EQ(folders().store_lines("w_inilog.tmp").size(), 2u);
  EXPECT_EQ(folders().store_lines("win_log.tmp").size(), 1u);
  for (const char* left : {"win_ini.tmp", "sys_ini.tmp", "wincomp.dir"})
    EXPECT_TRUE(folders().store_has(left)) << left;
  EXPECT_FALSE(folders().store_has("wsys_log.tmp"));

  testing::write_bytes(folders().store("win.dir"), windows_baseline);
  drive_.set_win_ini("Wallpaper=C:\\WINDOWS\\Clouds.bmp");
  const Start next = drive_.start(kExampleDay);
  EXPECT_EQ(without_time(next.before_cleanup.at("w_inilog.tmp")),
            (Lines{"************ Win.ini report - 03-14-1999 - hh:mm:ss", "end of report",
                   "************ Win.ini report - 03-15-1999 - hh:mm:ss",
                   "new\\changed ==>Wallpaper=C:\\WINDOWS\\Clouds.bmp", "end of report"}));
  // The old sections decide: a notice for Win.ini, which changed, and none for the Windows
  // directory, which did not.
  EXPECT_EQ(text(next.at_scan_pause(0), 18, 31, 19), "No changes detected");
  EXPECT_NE(text(next.at_scan_pause(2), 18, 31, 19), "No changes detected");
  EXPECT_EQ(text(next.at_scan_pause(3), 18, 31, 19), "No changes detected");
}

}  // namespace
}  // namespace ombrelix::run
