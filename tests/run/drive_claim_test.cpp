/*
 * Checks, against one temporary file planted before each test, that a successful claim of the
 * drive removes what an ended process left, while a refused claim reports the reason and leaves
 * the file alone.
 */
#include "run/drive_claim.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/temporary_drive.h"

namespace ombrelix::run {
namespace {

namespace fs = std::filesystem;

// The name of a temporary file that an ended process left in the store folder.
std::string leftover_name() {
  // The child ends at once and is reaped, so the number in the file name belongs to a real process
  // that no longer runs.
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return ".ombrelix-" + std::to_string(child) + "-4711";
}

class DriveClaimTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::write_bytes(drive_.store(leftover_), "half a listing"); }

  testing::TemporaryDrive drive_{testing::DriveLayout::kStore};
  platform::Drive drive_c_{drive_.root()};
  std::string leftover_ = leftover_name();
};

TEST_F(DriveClaimTest, TheFirstClaimTakesTheDriveAndClearsLeftovers) {
  std::ostringstream errors;
  const auto lock = claim_drive(drive_c_, errors);
  EXPECT_TRUE(lock.has_value());
  EXPECT_EQ(errors.str(), "");
  EXPECT_FALSE(drive_.store_has(leftover_));
}

TEST_F(DriveClaimTest, ASecondClaimSaysWhyAndTouchesNothing) {
  // The lock is taken directly, not through claim_drive, which would already have cleared the
  // leftover that the last check needs.
  std::optional<platform::DriveLock> first = platform::DriveLock::take(drive_c_);
  ASSERT_TRUE(first.has_value());

  std::ostringstream errors;
  EXPECT_FALSE(claim_drive(drive_c_, errors).has_value());
  EXPECT_EQ(errors.str(), "ombrelix: another Ombrelix run is using drive C: (" +
                              drive_.root().string() + "); try again when it has ended\n");
  EXPECT_TRUE(drive_.store_has(leftover_));
}

}  // namespace
}  // namespace ombrelix::run
