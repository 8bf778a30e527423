// The first two starts on the demo drives through the real command interpreter: the setup
// fills the store folder, and the next start compares with it and ends on the final screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "platform/command/interpreter.h"
#include "platform/key.h"
#include "run/run_sequence.h"
#include "support/golden_screen.h"
#include "support/program_start.h"
#include "support/screen_check.h"
#include "support/screen_recording_device.h"
#include "support/temporary_drive.h"

namespace ombrelix::testing {
namespace {

namespace demo = tools::demo_drive;

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string first_line_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(DemoDriveRunTest, SetupThenARunWithoutChangesEndingOnTheFinalScreen) {
  const struct {
    const char* name;
    demo::DemoDriveOptions options;
    bool registry;
  } cases[] = {
      {"Windows 98", demo::windows98(), true},
      {"Windows 95", demo::windows95(), true},
      {"not Windows 9x", demo::not_windows9x(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDrive drive(DriveLayout::kEmpty);
    demo::make_demo_drive(drive.root(), c.options);

    const platform::ScreenModel setup = start_program_on(drive.root());
    EXPECT_TRUE(shows(setup, 10, 33, "Process complete.", 12, 0));
    std::set<std::string> expected = {"win.1st",     "winsys.1st",  "win_ini.1st",
                                      "sys_ini.1st", "win.dir",     "winsys.dir",
                                      "win_ini.dir", "sys_ini.dir", "ver.txt"};
    if (c.registry)
      expected.insert("reg.txt");
    EXPECT_EQ(names_in(drive.store()), expected);
    if (c.registry) {
      EXPECT_EQ(first_line_of(drive.store() / "reg.txt"), "REGEDIT4\r");
    }

    const platform::ScreenModel final_screen = start_program_on(drive.root());
    EXPECT_TRUE(shows(final_screen, 10, 32, "Scanning complete.", 12, 0));
    EXPECT_TRUE(shows(final_screen, 12, 23, "Log files saved to c:\\windows\\ombrelix", 4, 0));
    EXPECT_TRUE(shows_run(final_screen, 5, 10, 196, 62, 4, 0));
    EXPECT_TRUE(shows_run(final_screen, 11, 43, 196, 27, 1, 0));
    // Nothing changed between the two starts, so no run log was worth a page and each scan
    // left only its history log behind.
    std::set<std::string> after = expected;
    for (const char* log : {"w_inilog.txt", "s_inilog.txt", "win_log.txt", "wsys_log.txt"}) {
      after.insert(log);
    }
    if (c.registry)
      after.insert("reg_log.txt");
    EXPECT_EQ(names_in(drive.store()), after);
  }
}

// The screen at the pause after the scan of C:\WINDOWS\SYSTEM, once the demo application is
// installed: the banner, the notice and the counts of both directory scans.
TEST(DemoDriveRunTest, TheScanOfTheSystemFolderAfterTheInstallShowsBothCounts) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  start_program_on(drive.root());
  demo::install_demo_application(drive.root(), demo::windows98());

  ScreenRecordingDevice device;
  device.answer_waits_with(platform::Key::character_key(' '));
  platform::Drive drive_c(drive.root());
  platform::command::Interpreter interpreter(drive_c);
  platform::Services services(device, drive_c, interpreter);
  device.watch(services.screen());
  run::run_program(services);
  services.close_all();

  const auto shows_text = [](const platform::ScreenModel& screen, const std::string& text) {
    return screen.dump_text().find(text) != std::string::npos;
  };
  const auto scan = std::find_if(
      device.screens_at_pauses.begin(), device.screens_at_pauses.end(), [&](const auto& screen) {
        return shows_text(screen, "Windows\\system") && shows_text(screen, "Changes found");
      });
  ASSERT_NE(scan, device.screens_at_pauses.end());
  EXPECT_TRUE(matches_golden(*scan, "run/golden/system_scan.txt"));
}

}  // namespace
}  // namespace ombrelix::testing
