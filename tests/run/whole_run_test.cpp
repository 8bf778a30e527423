/*
 * Drives the whole program, from title screen to last screen, against a drive C: in a temporary
 * folder, and checks what it leaves on the screen, in the store folder and in the sequence of
 * pauses. A test first shapes the drive or the store, then builds a start, scripts its keys and
 * runs it. Successive starts in one test share the drive and the command recorder but get a new
 * device and new services, so what one start stored is what the next one finds. Pause lists are
 * compared whole, which pins down the path a run took as well as its timing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo_drive/demo_files.h"
#include "demo_drive/demo_hives.h"
#include "platform/command/interpreter.h"
#include "platform/key.h"
#include "run/run_sequence.h"
#include "store/store_paths.h"
#include "support/crlf_files.h"
#include "support/golden_screen.h"
#include "support/recording_runner.h"
#include "support/screen_check.h"
#include "support/screen_recording_device.h"
#include "support/temporary_drive.h"

namespace ombrelix::testing {
namespace {

using platform::Key;
using Files = std::map<std::string, std::string>;

// A run that ends at the disclaimer has exactly these pauses; runs that get further add their own
// after them.
const std::vector<int> kTitlePauses = {2, 1, 1, 1, 1, 1};
// reg.txt is left out because it depends on the version the drive names; a test that expects it
// adds it.
const std::set<std::string> kSetupFiles = {"win.1st",     "winsys.1st",  "win_ini.1st",
                                           "sys_ini.1st", "win.dir",     "winsys.dir",
                                           "win_ini.dir", "sys_ini.dir", "ver.txt"};

// One start of the program on the test device, scripted before it runs.
struct Start {
  explicit Start(platform::Drive& drive_c, platform::CommandRunner& runner)
      : services(device, drive_c, runner) {
    // This has to wait for the constructor body, since the screen belongs to the services, which
    // are built after the device.
    device.watch(services.screen());
  }
  void run() { run::run_program(services); }
  const platform::ScreenModel& screen() const { return services.screen(); }

  // The declaration order matters: the constructor of the services takes the device, so the device
  // must come first.
  ScreenRecordingDevice device;
  platform::Services services;
};

// The drive starts as a Windows 98 one with registry hives and no run of the program behind it.
// Tests that need an existing store call set_up_store; the others begin with a first start.
class WholeRunTest : public ::testing::Test {
 protected:
  WholeRunTest() {
    const auto windows = drive.root() / "windows";
    std::filesystem::create_directories(windows / "system");
    write_bytes(windows / "win.ini", "[windows]\r\nload=\r\nrun=\r\n");
    write_bytes(windows / "system.ini", "[boot]\r\nshell=Explorer.exe\r\n");
    write_bytes(windows / "notepad.exe", std::string(512, 'n'));
    write_bytes(windows / "system" / "user.exe", std::string(256, 'u'));
    write_bytes(windows / "system" / "gdi.exe", std::string(128, 'g'));
    tools::demo_drive::write_demo_hives(windows, tools::demo_drive::windows98());
    set_version("Windows 98 [Version 4.10.2222]");
  }

  // What ver finds in C:\COMMAND.COM.
  void set_version(std::string_view text) const {
    write_bytes(drive.root() / "COMMAND.COM", tools::demo_drive::command_com_bytes(text));
  }

  // Recorded command lines pile up in the shared recorder from one start to the next until a test
  // or helper clears them.
  std::unique_ptr<Start> start() { return std::make_unique<Start>(drive_c, commands); }

  // A first run answered with a key at the disclaimer.
  void set_up_store() {
    auto first = start();
    first->device.press_at(60, Key::character_key('a'));
    first->run();
    ASSERT_TRUE(std::filesystem::exists(drive.store() / "win.1st"));
    // Forgets the commands of the setup, so that a test can claim that its own start ran none.
    commands.lines.clear();
  }

  // The name and bytes of what the store folder holds. Comparing two of these maps shows files
  // added, removed or altered.
  Files store_files() const {
    Files files;
    // directory_iterator throws on a folder that does not exist; a missing store counts as an
    // empty one here.
    if (!std::filesystem::exists(drive.store()))
      return files;
    for (const auto& entry : std::filesystem::directory_iterator(drive.store())) {
      files[entry.path().filename().string()] = read_bytes(entry.path());
    }
    return files;
  }

  std::set<std::string> store_names() const {
    std::set<std::string> names;
    for (const auto& [name, text] : store_files())
      names.insert(name);
    return names;
  }

  // The members are chained: the drive is built on the temporary folder, the interpreter on the
  // drive, and the recorder on the interpreter. Reordering them would hand a constructor something
  // not yet built.
  TemporaryDrive drive{DriveLayout::kWindows};
  platform::Drive drive_c{drive.root()};
  platform::command::Interpreter interpreter{drive_c};
  RecordingRunner commands{interpreter};
};

// The title pauses followed by the given ones: with_title({1, 2, 3}) is 2, 1, 1, 1, 1, 1, 1, 2, 3.
std::vector<int> with_title(std::vector<int> pauses) {
  std::vector<int> all = kTitlePauses;
  all.insert(all.end(), pauses.begin(), pauses.end());
  return all;
}

TEST_F(WholeRunTest, FirstStartOnACleanDriveSetsUpTheStoreAndWritesNoLog) {
  const struct {
    std::string version_line;
    bool registry;
  } cases[] = {
      {"Windows 98 [Version 4.10.2222]", true},
      {"Microsoft Windows XP [Version 5.1.2600]", false},
  };
  // The hives stay on the drive in both cases, so the version line alone decides whether reg.txt
  // is expected.
  for (const auto& c : cases) {
    // Without this the second case would find the store of the first and would not be a first
    // start.
    std::filesystem::remove_all(drive.store());
    set_version(c.version_line);
    auto first = start();
    first->device.press_at(60, Key::character_key('a'));
    first->run();

    std::set<std::string> expected = kSetupFiles;
    if (c.registry)
      expected.insert("reg.txt");
    EXPECT_EQ(store_names(), expected) << c.version_line;
    // Both the first snapshot and the baseline of win.ini must be byte for byte copies of it.
    EXPECT_EQ(read_bytes(drive.store() / "win_ini.1st"),
              read_bytes(drive.root() / "windows" / "win.ini"));
    EXPECT_EQ(read_bytes(drive.store() / "win_ini.dir"),
              read_bytes(drive.root() / "windows" / "win.ini"));
    EXPECT_EQ(first->device.pauses(), with_title({1, 2, 3}));
    EXPECT_TRUE(shows(first->screen(), 10, 33, "Process complete.", 12, 0));
    EXPECT_TRUE(shows(first->screen(), 12, 23, "Log files saved to c:\\windows\\ombrelix", 2, 0));
  }
}

TEST_F(WholeRunTest, EscapeAtTheDisclaimerCreatesNothingAndTheNextStartAsksAgain) {
  auto first = start();
  first->device.press_at(60, Key::character_key(platform::kEscape));
  first->run();
  EXPECT_FALSE(std::filesystem::exists(drive.store()));
  // No command line may run before the disclaimer is accepted, not even one that would make the
  // store folder.
  EXPECT_TRUE(commands.lines.empty());
  EXPECT_EQ(first->device.pauses(), kTitlePauses);
  EXPECT_TRUE(shows(first->screen(), 19, 9,
                    " PRESS ANY KEY TO START PROGRAM, PRESS ESCAPE TO QUIT.", 11, 0));

  auto second = start();
  second->device.press_at(60, Key::character_key('a'));
  second->run();
  // An assertion that stops the test, because front() on an empty list is undefined. The 27 spaces
  // from column 10 put the heading at column 37.
  ASSERT_FALSE(second->device.screens_at_keys.empty());
  EXPECT_TRUE(shows(second->device.screens_at_keys.front(), 6, 10,
                    std::string(27, ' ') + "DISCLAIMER", 11, 0));
  EXPECT_TRUE(std::filesystem::exists(drive.store() / "winsys.1st"));
}

TEST_F(WholeRunTest, AKeyPressedDuringTheTitleScreenAnswersTheDisclaimer) {
  const struct {
    Key key;
    bool set_up;
  } cases[] = {
      {Key::character_key(platform::kEscape), false},
      {Key::character_key('q'), true},
      {Key::extended_key(platform::kScanF1), true},
  };
  // Of these keys Escape alone refuses. The letter q is no quit key, and F1, an extended key,
  // accepts as well. The early key does not shorten the title: its six pauses are expected in full
  // either way.
  for (const auto& c : cases) {
    std::filesystem::remove_all(drive.store());
    auto first = start();
    // Nothing else is scripted: a disclaimer that waited for a key of its own would starve.
    first->device.press_during_pause(3, c.key);
    first->run();
    EXPECT_EQ(std::filesystem::exists(drive.store()), c.set_up);
    EXPECT_EQ(first->device.pauses(), c.set_up ? with_title({1, 2, 3}) : kTitlePauses);
  }
}

TEST_F(WholeRunTest, MissingFirstSnapshotEndsWithTheAbortMessageAndChangesNothing) {
  for (const char* missing : {"win.1st", "winsys.1st"}) {
    std::filesystem::remove_all(drive.store());
    set_up_store();
    write_bytes(drive.store() / "w_inilog.txt", "");  // a store folder that has seen a run
    std::filesystem::remove(drive.store() / missing);
    // Taken after the store was altered, so the comparison at the end also shows that the run did
    // not put the missing snapshot back.
    const Files before = store_files();

    auto next = start();
    next->run();
    // The abort message over the scan panel, in the title screen's frames.
    EXPECT_TRUE(matches_golden(next->screen(), "run/golden/abort_in_a_run.txt")) << missing;
    EXPECT_EQ(next->device.pauses(), with_title({10}));
    EXPECT_TRUE(commands.lines.empty());
    EXPECT_EQ(store_files(), before);
  }
}

TEST_F(WholeRunTest, AnErrorInAScanLeavesItsLogsAndCurrentCopiesAndTheBaselines) {
  set_up_store();
  const auto windows = drive.root() / "windows";
  const std::string old_win_ini = read_bytes(windows / "win.ini");
  write_bytes(windows / "win.ini", old_win_ini + "NewLine=1\r\n");
  // The Windows directory's baseline, taken away while the run goes on.
  commands.before_each = [this](std::string_view line) {
    // The hook is called before the command runs, so win.dir is still there for the earlier scans
    // and gone by the time the Windows directory is compared.
    if (line == store::kWindowsSnapshot)
      std::filesystem::remove(drive.store() / "win.dir");
  };

  auto next = start();
  next->run();
  EXPECT_TRUE(shows(next->screen(), 10, 24,
                    "Program aborted. Error n" + cp437({248}) + " 53 detected", 11, 0));
  EXPECT_EQ(next->device.pauses(), with_title({1, 1, 10}));  // two scans ran to their end

  // What is left shows how far the run came: both ini scans finished, the Windows directory scan
  // stopped midway, and the system directory and registry scans left no trace.
  const Files files = store_files();
  for (const char* left :
       {"win_ini.tmp", "sys_ini.tmp", "wincomp.dir", "w_inilog.tmp", "s_inilog.tmp", "win_log.tmp",
        "w_inilog.txt", "s_inilog.txt", "win_log.txt"}) {
    EXPECT_TRUE(files.contains(left)) << left;
  }
  for (const char* absent : {"winc_sys.dir", "wsys_log.tmp", "wsys_log.txt", "reg_log.tmp"}) {
    EXPECT_FALSE(files.contains(absent)) << absent;
  }
  // The new line is already logged, yet the baseline still holds the old text, so a later run
  // would compare against the state before the change.
  EXPECT_EQ(files.at("win_ini.dir"), old_win_ini);
  EXPECT_NE(files.at("w_inilog.tmp").find("new\\changed ==>NewLine=1\r\nend of report\r\n"),
            std::string::npos);
  EXPECT_TRUE(files.at("win_log.tmp").starts_with("************ Windows report - "));
  // One newline means the heading line and nothing after it: the scan stopped before it wrote a
  // finding or the end of its report.
  EXPECT_EQ(std::count(files.at("win_log.tmp").begin(), files.at("win_log.tmp").end(), '\n'), 1);
}

TEST_F(WholeRunTest, ACompleteRunShowsItsFindingsAndEndsOnTheFinalScreen) {
  set_up_store();
  const auto windows = drive.root() / "windows";
  write_bytes(windows / "win.ini", read_bytes(windows / "win.ini") + "NewLine=1\r\n");

  auto next = start();
  next->device.answer_waits_with(Key::character_key(' '));
  next->run();

  // The one log with findings, page by page.
  ASSERT_EQ(next->device.screens_at_keys.size(), 1u);
  EXPECT_TRUE(matches_golden(next->device.screens_at_keys[0], "run/golden/report_page.txt"));
  // The final screen, in the title screen's frames.
  EXPECT_TRUE(matches_golden(next->screen(), "run/golden/final.txt"));

  // Run logs and current copies are gone, the baselines are this run's state.
  const Files files = store_files();
  for (const char* gone :
       {"win_ini.tmp", "sys_ini.tmp", "wincomp.dir", "winc_sys.dir", "w_inilog.tmp", "s_inilog.tmp",
        "win_log.tmp", "wsys_log.tmp", "reg_log.tmp", "reg.now"}) {
    EXPECT_FALSE(files.contains(gone)) << gone;
  }
  // Here the baseline does take in NewLine=1, unlike after an aborted run.
  EXPECT_EQ(files.at("win_ini.dir"), read_bytes(windows / "win.ini"));
  EXPECT_TRUE(files.contains("reg_log.txt"));
}

// A drive whose C:\WINDOWS\SYSTEM has gone: dir says "File not found" at each listing of it,
// on row 25, while the panels and everything else the run draws on rows 1-24 stay whole.
TEST_F(WholeRunTest, ACommandsMessageNeverLandsOnTheFrame) {
  set_up_store();
  // Removed after the setup, so the baseline still lists the files of a directory that is now
  // gone.
  std::filesystem::remove_all(drive.root() / "windows" / "system");
  auto next = start();
  next->device.answer_waits_with(Key::character_key(' '));
  next->run();

  // Guards against an empty success: if the message never appeared at all, the check of rows 1 to
  // 24 would pass without proving anything.
  std::size_t with_message = 0;
  for (const platform::ScreenModel& screen : next->device.screens_at_pauses) {
    for (int row = 1; row <= 24; ++row)
      EXPECT_EQ(screen_text(screen, row, 1, 80).find("File not found"), std::string::npos) << row;
    if (screen_text(screen, 25, 1, 14) == "File not found")
      ++with_message;
  }
  EXPECT_GT(with_message, 0u);
  EXPECT_TRUE(shows(next->screen(), 10, 32, "Scanning complete.", 12, 0));
  for (int row = 6; row <= 18; ++row)
    EXPECT_TRUE(shows(next->screen(), row, 10, cp437({196}), 4, 0)) << "the left side line";
}

}  // namespace
}  // namespace ombrelix::testing
