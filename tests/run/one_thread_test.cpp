// The program runs on one thread from its start to its end: nothing it does, in the
// comparisons or in the commands it runs, starts another.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <thread>

#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "support/program_start.h"
#include "support/temporary_drive.h"

namespace ombrelix::testing {
namespace {

namespace demo = tools::demo_drive;

std::size_t threads_of_this_process() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// Counts this process's threads over and over, on a thread of its own, for as long as it
// lives: the most it saw, itself left out.
class ThreadWatch {
 public:
  ThreadWatch()
      : watching_([this] {
          while (!stop_.load()) {
            const std::size_t others = threads_of_this_process() - 1;
            most_.store(std::max(most_.load(), others));
          }
        }) {}
  ~ThreadWatch() { stop(); }

  std::size_t stop() {
    stop_.store(true);
    if (watching_.joinable())
      watching_.join();
    return most_.load();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> most_{0};
  std::thread watching_;
};

// The large drive: folders of thousands of files and a registry export of 11 MB, where work
// shared among threads would pay if it paid anywhere.
TEST(OneThreadTest, TheSetupAndARunWithChangesStartNoThread) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::DemoDriveOptions options = demo::windows98();
  options.large = true;
  demo::make_demo_drive(drive.root(), options);
  const std::size_t before = threads_of_this_process();

  ThreadWatch setup_watch;
  start_program_on(drive.root());
  EXPECT_EQ(setup_watch.stop(), before);
  ASSERT_TRUE(std::filesystem::exists(drive.store() / "reg.txt"));

  demo::install_demo_application(drive.root(), options);
  ThreadWatch run_watch;
  start_program_on(drive.root());
  EXPECT_EQ(run_watch.stop(), before);
  EXPECT_TRUE(std::filesystem::exists(drive.store() / "reg_log.txt"));
}

}  // namespace
}  // namespace ombrelix::testing
