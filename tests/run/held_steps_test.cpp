// Which commands of a whole run run while requests to end the program wait: only those of the
// baseline refresh, so that all four baselines are of the same moment, and those of the
// first-run setup.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "platform/command/interpreter.h"
#include "platform/termination.h"
#include "run/run_sequence.h"
#include "store/store_paths.h"
#include "support/program_start.h"
#include "support/recording_runner.h"
#include "support/temporary_drive.h"
#include "support/test_device.h"

namespace ombrelix::run {
namespace {

struct HeldRun {
  std::vector<std::string> lines;  // every command line of the run
  std::vector<std::string> held;   // those run while requests to end the program wait
};

HeldRun run_recording_holds(const std::filesystem::path& root) {
  platform::Drive drive_c(root);
  platform::command::Interpreter interpreter(drive_c);
  testing::RecordingRunner runner(interpreter);
  HeldRun run;
  runner.before_each = [&run](std::string_view line) {
    if (platform::termination_held())
      run.held.emplace_back(line);
  };
  platform::TestDevice device;
  device.answer_waits_with(platform::Key::character_key(' '));
  platform::Services services(device, drive_c, runner);
  run_program(services);
  run.lines = runner.lines;
  return run;
}

// A setup cut after the md would be done again at the next start, disclaimer included.
TEST(HeldStepsTest, TheWholeFirstRunSetupIsHeld) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kEmpty);
  tools::demo_drive::make_demo_drive(drive.root(), tools::demo_drive::windows98());
  const HeldRun run = run_recording_holds(drive.root());
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.front(), store::kMakeStoreFolder);
  EXPECT_EQ(run.held, run.lines);
  EXPECT_EQ(run.lines.back(), store::kSetupRegistryExport) << "the whole setup ran";
  EXPECT_FALSE(platform::termination_held());
}

TEST(HeldStepsTest, OnlyTheBaselineRefreshIsHeld) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kEmpty);
  tools::demo_drive::make_demo_drive(drive.root(), tools::demo_drive::windows98());
  testing::start_program_on(drive.root());
  const HeldRun run = run_recording_holds(drive.root());
  const std::vector<std::string>& held = run.held;

  const std::vector<std::string> expected(store::kBaselineRefresh.begin(),
                                          store::kBaselineRefresh.end());
  EXPECT_EQ(held, expected);
  EXPECT_EQ(run.lines.back(), store::kBaselineRefresh.back()) << "the whole run ran";
  EXPECT_FALSE(platform::termination_held());
}

}  // namespace
}  // namespace ombrelix::run
