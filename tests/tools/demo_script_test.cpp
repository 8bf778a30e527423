// What `make demo` says, run without a terminal: the monitor then refuses each start, but the
// script still walks through its steps, generates the drive and installs the application.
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

// The script's own lines (the monitor's refusal went to standard error), without the list the demo
// install prints (indented by two blanks: it names registry keys whole).
std::string script_lines(const std::string& out) {
  std::string own;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    if (line.rfind("  ", 0) != 0)
      own += line + "\n";
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return own;
}

TEST(DemoScriptTest, SaysEachStepInLinesThatFitTheMonitorsTerminal) {
  TempFolder temp;
  const std::filesystem::path drive = temp / "demo" / "drive";

  const ScriptRun first = run_demo_script(temp);
  EXPECT_EQ(first.status, 0) << first.out;
  EXPECT_THAT(first.out, ::testing::HasSubstr("Step 1 of 3."));
  EXPECT_TRUE(std::filesystem::is_directory(drive / "WINDOWS"));

  // The first start, refused here, is made without a terminal.
  const std::string setup = "OMBRELIX_DRIVE_C='" + drive.string() +
                            "' '" OMBRELIX_BINARY_DIR "/ombrelix' --batch >/dev/null 2>&1";
  ASSERT_EQ(std::system(setup.c_str()), 0);
  const ScriptRun install = run_demo_script(temp);
  EXPECT_EQ(install.status, 0) << install.out;
  EXPECT_THAT(install.out, ::testing::HasSubstr("Step 3 of 3"));
  EXPECT_TRUE(std::filesystem::exists(drive / "WINDOWS" / "PSHOP98.EXE"));

  const ScriptRun again = run_demo_script(temp);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_THAT(again.out, ::testing::HasSubstr("finds nothing new"));

  for (const ScriptRun* run : {&first, &install, &again})
    EXPECT_THAT(lines_wider_than(script_lines(run->out), 79), ::testing::IsEmpty()) << run->out;
}

}  // namespace
}  // namespace ombrelix::testing
