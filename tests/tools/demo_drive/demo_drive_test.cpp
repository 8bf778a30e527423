/*
 * Builds demo drives in temporary folders and looks at them the way a user would, through the
 * platform's command interpreter, and in places through its registry reader. One helper turns a
 * command line into the lines it prints, the other searches a listing by the start of its lines.
 * Each test builds its own drives, so none depends on what another left behind.
 */
#include "demo_drive/demo_drive.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/command/interpreter.h"
#include "platform/drive.h"
#include "platform/registry/registry_export.h"
#include "support/temp_folder.h"

namespace ombrelix::tools::demo_drive {
namespace {

using platform::TempFolder;

// The screen lines of one command line run on the drive.
std::vector<std::string> run_on(const std::filesystem::path& root, std::string_view line) {
  const platform::Drive drive(root);
  // A new interpreter for each line, so nothing it keeps carries over to the next command.
  platform::command::Interpreter interpreter(drive);
  std::vector<std::string> screen;
  interpreter.run(line, [&](std::string_view text) { screen.emplace_back(text); });
  return screen;
}

// Only the start is compared, which leaves out the columns after the name. A DOS listing pads the
// name to eight characters before the extension, so WIN.INI is sought as WIN, six blanks and INI.
bool lists(const std::vector<std::string>& listing, std::string_view start) {
  for (const std::string& line : listing) {
    if (line.starts_with(start))
      return true;
  }
  return false;
}

TEST(DemoDriveTest, Windows98DriveServesEverySnapshotCommand) {
  TempFolder temp;
  make_demo_drive(temp.path(), windows98());
  EXPECT_TRUE(platform::Drive(temp.path()).has_windows_folder());

  const auto windows = run_on(temp.path(), "dir c:\\windows");
  EXPECT_TRUE(lists(windows, "WIN      INI "));
  EXPECT_TRUE(lists(windows, "SYSTEM   INI "));
  EXPECT_TRUE(lists(windows, "LONGFI~1 TXT "));
  EXPECT_TRUE(lists(windows, "SYSTEM         <DIR>"));
  const auto system = run_on(temp.path(), "dir c:\\windows\\system");
  for (const char* start : {"KERNEL32 DLL ", "USER     EXE ", "VMM32    VXD ", "SYSTEM   DRV "})
    EXPECT_TRUE(lists(system, start)) << start;
  EXPECT_TRUE(lists(run_on(temp.path(), "dir c:\\"), "PROGRA~1       <DIR>"));

  EXPECT_EQ(run_on(temp.path(), "ver"),
            (std::vector<std::string>{"", "Windows 98 [Version 4.10.2222]", ""}));
  // The hive has to tell the same version number as the ver command above.
  EXPECT_EQ(platform::registry::find_string_value(temp / "WINDOWS" / "SYSTEM.DAT",
                                                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                                  "VersionNumber"),
            "4.10.2222");
  // The export prints nothing; its result is a file at the root of drive C, which is the temporary
  // folder itself.
  EXPECT_TRUE(run_on(temp.path(), "start /w c:\\windows\\regedit -e c:\\reg.now").empty());
  EXPECT_TRUE(temp.read("reg.now").starts_with("REGEDIT4\r\n"));
}

TEST(DemoDriveTest, HivesAreHiddenFromDirWhereTheHostKeepsAttributes) {
  TempFolder temp;
  make_demo_drive(temp.path(), windows98());
  char value[16];
  // The hidden mark is kept in this extended attribute. Where the host's file system did not store
  // it, the listing cannot be expected to leave the hives out, so the test is skipped.
  if (::getxattr((temp / "WINDOWS" / "SYSTEM.DAT").c_str(), "user.DOSATTRIB", value,
                 sizeof value) <= 0)
    GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
  const auto windows = run_on(temp.path(), "dir c:\\windows");
  EXPECT_FALSE(lists(windows, "SYSTEM   DAT"));
  EXPECT_FALSE(lists(windows, "USER     DAT"));
}

TEST(DemoDriveTest, VariantsTellTheirVersion) {
  struct Case {
    DemoDriveOptions options;
    const char* version_text;
  };
  // Turning command_com off must not change the answer: each Windows version is expected to give
  // the same text with it and without it. The drive that is no Windows 9x gets the interpreter's
  // own name.
  DemoDriveOptions registry_only = windows98();
  registry_only.command_com = false;
  DemoDriveOptions windows95_registry_only = windows95();
  windows95_registry_only.command_com = false;
  for (const Case& variant :
       {Case{windows95(), "Windows 95. [Version 4.00.950]"},
        Case{registry_only, "Windows 98 [Version 4.10.2222]"},
        Case{windows95_registry_only, "Windows 95. [Version 4.00.950]"},
        Case{not_windows9x(), "Ombrelix command interpreter [Version 2.0]"}}) {
    TempFolder temp;
    make_demo_drive(temp.path(), variant.options);
    // The answer is the second line, after a blank one.
    EXPECT_EQ(run_on(temp.path(), "ver").at(1), variant.version_text);
  }
}

TEST(DemoDriveTest, TwoDrivesBuiltAlikeListAlike) {
  TempFolder first;
  TempFolder second;
  make_demo_drive(first.path(), windows98());
  make_demo_drive(second.path(), windows98());
  auto one = run_on(first.path(), "dir c:\\windows\\system");
  auto other = run_on(second.path(), "dir c:\\windows\\system");
  one.pop_back();  // free space
  other.pop_back();
  std::sort(one.begin(), one.end());  // host order may differ between two folders
  std::sort(other.begin(), other.end());
  // Whole lines are compared, so sizes and dates have to agree as well as names.
  EXPECT_EQ(one, other);
}

}  // namespace
}  // namespace ombrelix::tools::demo_drive
