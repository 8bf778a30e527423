#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/command/interpreter.h"
#include "platform/key.h"
#include "platform/services.h"
#include "run/run_sequence.h"
#include "support/crlf_files.h"
#include "support/full_disk.h"
#include "support/recording_runner.h"
#include "support/temporary_drive.h"
#include "support/test_device.h"

namespace ombrelix::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRefreshListing = "dir c:\\windows > c:\\windows\\ombrelix\\win.dir";

// One start on the real interpreter; `before_each` sees every command line first.
std::string start_and_show(const TemporaryDrive& drive,
                           const std::function<void(std::string_view)>& before_each = {}) {
  platform::TestDevice device;
  device.answer_waits_with(platform::Key::character_key(' '));
  platform::Drive drive_c(drive.root());
  platform::command::Interpreter interpreter(drive_c);
  RecordingRunner runner(interpreter);
  runner.before_each = before_each;
  platform::Services services(device, drive_c, runner);
  run::run_program(services);
  services.close_all();
  return services.screen().dump_text();
}

// A baseline as the next run finds it: gone, complete, or cut short.
std::string state_of(const TemporaryDrive& drive, const char* name, const std::string& whole) {
  if (!drive.store_has(name))
    return "absent";
  const std::string text = read_bytes(drive.store(name));
  if (whole.empty())
    return text.ends_with(" bytes free\r\n") ? "complete" : "short";
  return text == whole ? "complete" : "short";
}

class FullDiskRunTest : public ::testing::TestWithParam<FullDiskKind> {
 protected:
  FullDiskRunTest() {
    write_bytes(drive.windows() / "win.ini", "[windows]\r\nload=\r\nrun=\r\n");
    write_bytes(drive.windows() / "system.ini", "[boot]\r\nshell=Explorer.exe\r\n");
    for (int i = 0; i < 40; ++i)
      write_bytes(drive.windows() / ("prog" + std::to_string(i) + ".exe"), std::string(100, 'x'));
    start_and_show(drive);  // the first run sets up the store folder
  }

  TemporaryDrive drive{DriveLayout::kWindowsSystem};
};

// The disk runs full during the baseline refresh: no baseline is left short or empty for the
// next run to take every file for new. The one whose new version could not be written is
// gone rather than stale; each later one is new where it could be written, else gone too. The next
// run finds the missing baseline and ends with the abort message (its last line says how to go on).
TEST_P(FullDiskRunTest, AFullDiskDuringTheBaselineRefreshLeavesNoShortBaseline) {
  const std::string win_ini = read_bytes(drive.windows() / "win.ini");
  const std::string system_ini = read_bytes(drive.windows() / "system.ini");
  const std::string seen = run_with_full_disk(drive.store(), GetParam(), [&](FullDisk& disk) {
    const std::string screen = start_and_show(drive, [&](std::string_view line) {
      if (line == kRefreshListing)
        disk.fill();
    });
    std::string found;
    if (screen.find("Insufficient disk space") != std::string::npos)
      found += "told the user\n";
    found += std::string("win.dir ") + state_of(drive, "win.dir", "") + "\n";
    found += std::string("winsys.dir ") + state_of(drive, "winsys.dir", "") + "\n";
    found += std::string("win_ini.dir ") + state_of(drive, "win_ini.dir", win_ini) + "\n";
    found += std::string("sys_ini.dir ") + state_of(drive, "sys_ini.dir", system_ini) + "\n";
    disk.free();
    const std::string next = start_and_show(drive);
    if (next.find("Program aborted. Error n\u00b0 53 detected") != std::string::npos)
      found += "next run aborted with 53\n";
    return found;
  });
  EXPECT_TRUE(seen.starts_with("told the user\nwin.dir absent\n")) << seen;
  EXPECT_EQ(seen.find("short"), std::string::npos) << seen;
  EXPECT_TRUE(seen.ends_with("next run aborted with 53\n")) << seen;
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskRunTest,
                         ::testing::Values(FullDiskKind::kSmallFileSystem,
                                           FullDiskKind::kFileSizeLimit),
                         [](const auto& info) {
                           return info.param == FullDiskKind::kSmallFileSystem
                                      ? std::string("SmallFileSystem")
                                      : std::string("FileSizeLimit");
                         });

}  // namespace
}  // namespace ombrelix::testing
