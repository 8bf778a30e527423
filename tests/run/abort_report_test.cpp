// What the user is told after a run ended by the abort message, once the terminal is back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_in_pty.h"
#include "support/temp_folder.h"

namespace ombrelix::platform::terminal {
namespace {

// Runs the program on the drive, pressing a key now and then so that no pause waits out its
// seconds; returns its exit status.
std::optional<int> run_with_keys(ProgramInPty& program) {
  int polls = 0;
  program.wait_until(
      [&](const VtermScreen&) {
        if (++polls % 10 == 0)
          program.type(" ");
        return !program.running();
      },
      std::chrono::seconds(60));
  return program.wait_for_exit(std::chrono::seconds(5));
}

// The store folder is there but holds no first snapshot: the run aborts at its first open,
// and the line after it names the file on drive C: and, in parentheses, on the host.
TEST(AbortReportTest, AnAbortEndsWithStatus2AndALineThatNamesTheFileOnDriveCAndTheHost) {
  TempFolder drive;
  std::filesystem::create_directories(drive / "WINDOWS" / "SYSTEM");
  std::filesystem::create_directories(drive / "WINDOWS" / "OMBRELIX");
  // A store folder that has seen a run, and has lost a first snapshot since.
  std::ofstream(drive / "WINDOWS" / "OMBRELIX" / "w_inilog.txt").put('\n');
  ProgramInPty program({drive.path().string()});
  ASSERT_EQ(run_with_keys(program), 2) << program.output();
  const std::string line =
      "ombrelix: error 53 (File not found) in open for input of C:\\WINDOWS\\OMBRELIX\\win.1st (" +
      (drive / "WINDOWS/OMBRELIX/win.1st").string() +
      "); win.1st is missing from the store folder: ombrelix --retake-baselines takes the "
      "present state as the new baselines and keeps the history logs, or remove the store "
      "folder to start over";
  const std::size_t reported = program.output().rfind(line);
  ASSERT_NE(reported, std::string::npos) << program.output();
  // After the terminal was given back (its last sequence shows the cursor again), and the
  // last thing written: only the echo of keys typed after the end may follow.
  EXPECT_LT(program.output().rfind("\x1b[?25h"), reported);
  const std::string after = program.output().substr(reported + line.size());
  EXPECT_TRUE(after.starts_with("\r\n")) << after;
  EXPECT_EQ(after.find_first_not_of(" ", 2), std::string::npos) << after;
  EXPECT_EQ(program.output().find(drive.path().string()), reported + line.find(" (/") + 2)
      << "the host folder shows only in the parentheses";
}

}  // namespace
}  // namespace ombrelix::platform::terminal
