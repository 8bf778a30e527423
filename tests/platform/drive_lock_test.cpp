/*
 * Checks that a drive lock shuts out a second holder, follows a move and ends with its holder, and
 * that an unopenable Windows folder throws instead of looking like a busy lock.
 */
#include "platform/drive_lock.h"

#include <gtest/gtest.h>

#include <system_error>

#include "support/temporary_drive.h"

namespace ombrelix::platform {
namespace {

TEST(DriveLockTest, OneHolderAtATimeAndTheLockEndsWithItsHolder) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kWindows);
  const Drive drive_c(drive.root());
  {
    std::optional<DriveLock> first = DriveLock::take(drive_c);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(DriveLock::take(drive_c).has_value());
    const DriveLock moved = std::move(*first);
    // Destroys the moved-from lock, whose destructor must not release what moved now holds.
    first.reset();
    EXPECT_FALSE(DriveLock::take(drive_c).has_value()) << "a moved lock is still held";
  }
  EXPECT_TRUE(DriveLock::take(drive_c).has_value());
}

TEST(DriveLockTest, AWindowsFolderThatCannotBeOpenedIsAnError) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kEmpty);
  EXPECT_THROW(DriveLock::take(Drive(drive.root())), std::system_error);
}

}  // namespace
}  // namespace ombrelix::platform
