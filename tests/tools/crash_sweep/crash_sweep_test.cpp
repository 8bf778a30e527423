// The monitor cut at each of its file-changing system calls, by SIGKILL (nothing of the call
// is made) and by SIGTERM (the program's own ending), in a first-run setup and in a second run
// that has findings, as a batch run and as the monitor's own run on a terminal: no run hangs,
// no later run is stuck, nothing found is lost or invented, and no temporary file stays.
#include "crash_sweep/crash_sweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "support/case_names.h"
#include "support/temporary_drive.h"

namespace ombrelix::tools::crash_sweep {
namespace {

namespace demo = tools::demo_drive;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (in_memory() ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
        "ombrelix-sweep-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  static bool in_memory() { return ::access("/dev/shm", W_OK) == 0; }
  std::filesystem::path path_;
};

struct SweepCase {
  const char* name;
  bool set_up_before;  // cut a second run, not the setup
  int signal;
  bool interactive = false;
  // The run on a terminal takes longer under the tracer: its second run is cut at every call
  // but only at this many of its writes, which differ in nothing but their records.
  long sampled_writes = 0;
  long fewest_cut_points = 0;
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
  // In memory where it can be: a cut by a signal leaves the same files whatever the disk, and
  // the syncs of hundreds of runs cost most of the sweep's time on one.
  const ScratchFolder scratch;
  SweepRequest request{drive.root(), scratch.path(), OMBRELIX_BINARY_DIR "/ombrelix",
                       OMBRELIX_BINARY_DIR "/ombrelix-crash-sweep", GetParam().signal};
  request.interactive = GetParam().interactive;
  request.sampled_writes = GetParam().sampled_writes;
  const SweepResult result = sweep(request);
  EXPECT_GE(result.cut_points, GetParam().fewest_cut_points);
  for (const std::string& failure : result.failures)
    ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CrashSweepTest,
    ::testing::Values(SweepCase{"SetupKilled", false, SIGKILL, false, 0, 40},
                      SweepCase{"SetupTerminated", false, SIGTERM, false, 0, 40},
                      SweepCase{"SecondRunKilled", true, SIGKILL, false, 0, 100},
                      SweepCase{"SecondRunTerminated", true, SIGTERM, false, 0, 100},
                      SweepCase{"InteractiveSetupKilled", false, SIGKILL, true, 0, 40},
                      SweepCase{"InteractiveSecondRunKilled", true, SIGKILL, true, 16, 90}),
    testing::NameOfCase());

}  // namespace
}  // namespace ombrelix::tools::crash_sweep
