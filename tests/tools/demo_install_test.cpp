// The demo a newcomer runs: set up on a fresh demo drive, install the demo application, and
// the next start finds something in every watched thing.
#include "demo_drive/demo_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "support/crlf_files.h"
#include "support/program_start.h"
#include "support/temporary_drive.h"

namespace ombrelix::testing {
namespace {

namespace demo = tools::demo_drive;

// The installation has to fall between the two starts: the first leaves the store that the second
// compares the drive with, so an application installed any earlier would already belong to what
// the setup recorded.
TEST(DemoInstallTest, TheRunAfterTheInstallationReportsItInEveryHistoryLog) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  start_program_on(drive.root());  // first start: the setup
  demo::install_demo_application(drive.root(), demo::windows98());
  start_program_on(drive.root());

  const struct {
    const char* log;
    // Text looked for anywhere in the log. A finding that ends in \r\n also fixes the end of its
    // line; one without leaves the rest open, as for PSHOP98.EXE, where only the first digit of
    // the size is given. Names are padded to eight characters before the extension, so PSHOP98 is
    // followed by two spaces and COMCTL32 by one.
    const char* finding;
  } expected[] = {
      {"w_inilog.txt", "new\\changed ==>run=C:\\Program Files\\Paint Shop 98\\pstray.exe\r\n"},
      {"s_inilog.txt", "new\\changed ==>device=pshop98.vxd\r\n"},
      {"win_log.txt", "new file or change ===>PSHOP98  EXE     1"},
      {"wsys_log.txt", "new file or change ===>PSHOP98  DLL       "},
      {"wsys_log.txt",
       "size variation =======>COMCTL32 DLL       \r\n"
       "      544,016  =======>      611,328 bytes\r\n"},
      {"reg_log.txt",
       "new\\changed ==>\"InstallDir\"=\"C:\\\\Program Files\\\\Paint Shop 98\"\r\n"},
  };
  for (const auto& e : expected) {
    EXPECT_NE(read_bytes(drive.store() / e.log).find(e.finding), std::string::npos)
        << e.log << " lacks " << e.finding << "\n"
        << read_bytes(drive.store() / e.log);
  }
}

// What the demo prints after the installation: every change, each watched thing named.
TEST(DemoInstallTest, ListsWhatItChanged) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  const std::vector<std::string> changes =
      demo::install_demo_application(drive.root(), demo::windows98());
  std::string listed;
  // Joined into one text, so that a name may stand in whichever change line holds it; their order
  // is not checked.
  for (const std::string& change : changes)
    listed += change + "\n";
  for (const char* named :
       {"C:\\WINDOWS\\SYSTEM\\PSHOP98.DLL (311,296 bytes)",
        "COMCTL32.DLL by a larger one (611,328 bytes)", "C:\\WINDOWS\\PSHOP98.EXE",
        "WIN.INI: run=", "SYSTEM.INI: device=", "registry: "}) {
    EXPECT_NE(listed.find(named), std::string::npos) << named << " not in\n" << listed;
  }
  // A second, fresh drive made without hives: the installation gets the same options, and none of
  // its change lines may then mention the registry.
  demo::DemoDriveOptions without_hives = demo::windows98();
  without_hives.hives = false;
  TemporaryDrive plain(DriveLayout::kEmpty);
  demo::make_demo_drive(plain.root(), without_hives);
  for (const std::string& change : demo::install_demo_application(plain.root(), without_hives))
    EXPECT_EQ(change.find("registry"), std::string::npos) << change;
}

}  // namespace
}  // namespace ombrelix::testing
