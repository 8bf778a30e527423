// The monitor's command line, through the real program: answers and refusals come before any
// drive is looked at or anything is drawn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "support/text_width.h"

namespace ombrelix::run {
namespace {

using platform::TempFolder;

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs build/ombrelix in `folder` with OMBRELIX_DRIVE_C unset, so the folder itself would be
// drive C:, and standard input from /dev/null.
ProgramRun run_monitor(const TempFolder& temp, const std::filesystem::path& folder,
                       const std::string& arguments) {
  const std::string line = "cd '" + folder.string() +
                           "' && env -u OMBRELIX_DRIVE_C '" OMBRELIX_BINARY_DIR "/ombrelix' " +
                           arguments + " </dev/null >'" + (temp / "out").string() + "' 2>'" +
                           (temp / "err").string() + "'";
  const int status = std::system(line.c_str());
  return {temp.read("out"), temp.read("err"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

struct ArgumentCase {
  std::string name;
  std::string arguments;
  int status;
  std::string shown;    // what standard output begins with (status 0), or all standard error
  bool refused = true;  // with status 2: refused, with the hint; else only its beginning
};

class ProgramArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// Run in a folder that holds a WINDOWS folder, where a start without arguments would begin a
// first run: nothing of the drive changes, and no terminal control sequence is written. A
// refusal is two lines: the argument refused, then where help is.
TEST_P(ProgramArgumentsTest, AnswersOrRefusesWithoutTouchingTheDrive) {
  const ArgumentCase& c = GetParam();
  TempFolder temp;
  const std::filesystem::path drive = temp / "drive";
  std::filesystem::create_directories(drive / "WINDOWS");
  const ProgramRun run = run_monitor(temp, drive, c.arguments);
  EXPECT_EQ(run.status, c.status);
  if (c.status == 0)
    EXPECT_EQ(run.out.rfind(c.shown, 0), 0u) << run.out;
  else if (c.refused)
    EXPECT_EQ(run.err, c.shown + "\nTry 'ombrelix --help'.\n");
  else
    EXPECT_EQ(run.err.rfind(c.shown, 0), 0u) << run.err;
  EXPECT_EQ((c.status == 0 ? run.err : run.out), "");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(drive / "WINDOWS"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ProgramArgumentsTest,
    ::testing::Values(
        ArgumentCase{"Help", "--help", 0, "Usage: ombrelix"},
        ArgumentCase{"ShortHelp", "-h", 0, "Usage: ombrelix"},
        ArgumentCase{"Version", "--version", 0, "ombrelix " OMBRELIX_VERSION "\n"},
        ArgumentCase{"UnknownSwitch", "--frobnicate", 2,
                     "ombrelix: unknown argument '--frobnicate'"},
        ArgumentCase{"DosHelp", "'/?'", 2, "ombrelix: unknown argument '/?'"},
        ArgumentCase{"EmptyArgument", "''", 2, "ombrelix: unknown argument ''"},
        ArgumentCase{"ControlCharacters", "\"$(printf -- '-a\\033[2Jb\\177')\"", 2,
                     "ombrelix: unknown argument '-a^[[2Jb^?'"},
        ArgumentCase{"HelpTwice", "--help --help", 2, "ombrelix: one argument too many: '--help'"},
        ArgumentCase{"BatchTwice", "--batch --batch", 2,
                     "ombrelix: one argument too many: '--batch'"},
        ArgumentCase{"UnknownFirst", "--frob --batch", 2, "ombrelix: unknown argument '--frob'"},
        // The change list takes the place of the text report of a batch run.
        ArgumentCase{"JsonWithoutBatch", "--json", 2,
                     "ombrelix: --json works only with --batch (ombrelix --batch --json)"},
        ArgumentCase{"JsonTwice", "--json --json", 2, "ombrelix: one argument too many: '--json'"},
        ArgumentCase{"BatchJsonAndMore", "--batch --json -x", 2, "ombrelix: unknown argument '-x'"},
        ArgumentCase{"TwoDrives", "WINDOWS WINDOWS", 2,
                     "ombrelix: one argument too many: 'WINDOWS'"},
        ArgumentCase{"HelpWithDrive", "--help WINDOWS", 2,
                     "ombrelix: one argument too many: 'WINDOWS'"},
        // A folder without a WINDOWS folder inside is no drive C:.
        ArgumentCase{"DriveWithoutWindows", "--batch WINDOWS", 2,
                     "ombrelix: no WINDOWS folder on drive C:", false},
        ArgumentCase{"JsonDriveWithoutWindows", "--batch --json WINDOWS", 2,
                     "ombrelix: no WINDOWS folder on drive C:", false}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

// The usage is read in the terminal the monitor itself needs: 80 columns, with the cursor's
// column to spare, and 25 rows, with one to spare for the prompt after it.
TEST(ProgramUsageTest, NamesTheDriveTheStoreFolderTheExitStatusesAndTheManualOnOneScreen) {
  TempFolder temp;
  const ProgramRun help = run_monitor(temp, temp.path(), "--help");
  for (const char* part : {"OMBRELIX_DRIVE_C", "current", "C:\\WINDOWS\\OMBRELIX",
                           "WINDOWS/ombrelix", "Exit status", "ombrelix(1)", "--version", "-h"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
  }
  EXPECT_THAT(ombrelix::testing::lines_wider_than(help.out, 79), ::testing::IsEmpty());
  EXPECT_LE(std::count(help.out.begin(), help.out.end(), '\n'), 24) << help.out;
}

}  // namespace
}  // namespace ombrelix::run
