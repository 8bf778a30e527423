// The monitor cut at each of its file-changing system calls, by SIGKILL (nothing of the call
// is made) and by SIGTERM (the program's own ending), in a first-run setup and in a second run
// that has findings: no later run is stuck, nothing found is lost or invented, and no
// temporary file stays.
#include "crash_sweep/crash_sweep.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "support/case_names.h"
#include "support/temp_folder.h"
#include "support/temporary_drive.h"

namespace ombrelix::tools::crash_sweep {
namespace {

namespace demo = tools::demo_drive;

struct SweepCase {
  const char* name;
  bool set_up_before;  // cut a second run, not the setup
  int signal;
};

class CrashSweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(CrashSweepTest, EveryCutPointGoesOnWithNothingLostOrInvented) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  if (GetParam().set_up_before) {
    const std::string first = "OMBRELIX_DRIVE_C='" + drive.root().string() +
                              "' '" OMBRELIX_BINARY_DIR "/ombrelix' --batch >/dev/null 2>&1";
    ASSERT_EQ(std::system(first.c_str()), 0);
    demo::install_demo_application(drive.root(), demo::windows98());
  }
  const platform::TempFolder scratch;
  const SweepResult result =
      sweep({drive.root(), scratch.path(), OMBRELIX_BINARY_DIR "/ombrelix",
             OMBRELIX_BINARY_DIR "/ombrelix-crash-sweep", GetParam().signal});
  EXPECT_GT(result.cut_points, GetParam().set_up_before ? 100 : 40);
  for (const std::string& failure : result.failures)
    ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Cuts, CrashSweepTest,
                         ::testing::Values(SweepCase{"SetupKilled", false, SIGKILL},
                                           SweepCase{"SetupTerminated", false, SIGTERM},
                                           SweepCase{"SecondRunKilled", true, SIGKILL},
                                           SweepCase{"SecondRunTerminated", true, SIGTERM}),
                         testing::NameOfCase());

}  // namespace
}  // namespace ombrelix::tools::crash_sweep
