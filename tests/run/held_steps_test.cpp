// Which commands of a whole run run while requests to end the program wait: only those of the
// steps that take a baseline away and write it again.
#include <gtest/gtest.h>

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

TEST(HeldStepsTest, OnlyTheBaselineRefreshAndTheRegistryRotationAreHeld) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kEmpty);
  tools::demo_drive::make_demo_drive(drive.root(), tools::demo_drive::windows98());
  testing::start_program_on(drive.root());

  platform::Drive drive_c(drive.root());
  platform::command::Interpreter interpreter(drive_c);
  testing::RecordingRunner runner(interpreter);
  std::vector<std::string> held;
  runner.before_each = [&held](std::string_view line) {
    if (platform::termination_held())
      held.emplace_back(line);
  };
  platform::TestDevice device;
  device.answer_waits_with(platform::Key::character_key(' '));
  platform::Services services(device, drive_c, runner);
  run_program(services);

  std::vector<std::string> expected = {std::string(store::kDeleteRegistryBaseline),
                                       std::string(store::kRenameRegistryCurrent)};
  expected.insert(expected.end(), store::kBaselineRefresh.begin(), store::kBaselineRefresh.end());
  EXPECT_EQ(held, expected);
  EXPECT_EQ(runner.lines.back(), store::kBaselineRefresh.back()) << "the whole run ran";
  EXPECT_FALSE(platform::termination_held());
}

}  // namespace
}  // namespace ombrelix::run
