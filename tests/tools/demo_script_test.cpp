// What `make demo` says, run without a terminal: the monitor then refuses each start, which
// ends the script there, as a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"
#include "support/text_width.h"

namespace ombrelix::testing {
namespace {

using platform::TempFolder;

struct ScriptRun {
  std::string out;
  int status = -1;
};

// tools/run_demo.sh in `temp`, as `make demo` starts it from the top folder, with the demo
// drive in temp/demo/drive.
ScriptRun run_demo_script(const TempFolder& temp) {
  const std::string line = "cd '" + temp.path().string() +
                           "' && env -u OMBRELIX_DRIVE_C '" OMBRELIX_SOURCE_DIR
                           "/tools/run_demo.sh' '" OMBRELIX_BINARY_DIR
                           "' </dev/null >out 2>/dev/null";
  const int status = std::system(line.c_str());
  return {temp.read("out"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Each start of the monitor, refused here for want of a terminal, ends the demo with the
// monitor's status, after the steps before it were taken.
TEST(DemoScriptTest, SaysEachStepInLinesThatFitTheMonitorsTerminalAndFailsWithTheMonitor) {
  TempFolder temp;
  const std::filesystem::path drive = temp / "demo" / "drive";
  const std::string ended = "The monitor ended with exit status 2.";

  const ScriptRun first = run_demo_script(temp);
  EXPECT_EQ(first.status, 2) << first.out;
  EXPECT_THAT(first.out, ::testing::HasSubstr("Step 1 of 3."));
  EXPECT_THAT(first.out, ::testing::EndsWith(ended + "\n"));
  EXPECT_TRUE(std::filesystem::is_directory(drive / "WINDOWS"));

  const std::string setup = "OMBRELIX_DRIVE_C='" + drive.string() +
                            "' '" OMBRELIX_BINARY_DIR "/ombrelix' --batch >/dev/null 2>&1";
  ASSERT_EQ(std::system(setup.c_str()), 0);
  const ScriptRun install = run_demo_script(temp);
  EXPECT_EQ(install.status, 2) << install.out;
  EXPECT_THAT(install.out, ::testing::HasSubstr("Installed the demo application"));
  EXPECT_THAT(install.out, ::testing::HasSubstr("Step 3 of 3"));
  EXPECT_TRUE(std::filesystem::exists(drive / "WINDOWS" / "PSHOP98.EXE"));

  const ScriptRun again = run_demo_script(temp);
  EXPECT_EQ(again.status, 2) << again.out;
  EXPECT_THAT(again.out, ::testing::HasSubstr("finds nothing new"));

  for (const ScriptRun* run : {&first, &install, &again})
    EXPECT_THAT(lines_wider_than(run->out, 79), ::testing::IsEmpty()) << run->out;
}

}  // namespace
}  // namespace ombrelix::testing
