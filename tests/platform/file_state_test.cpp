/*
 * Checks that FileState values built from equal stat results are equal, and that they differ once
 * one of eight fields changes.
 */
#include "platform/file_state.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrelix::platform {
namespace {

struct stat status_changed_at(long long seconds_since_epoch, long nanoseconds) {
  // Zeroed first, so fields that a test leaves unset hold no stray values.
  struct stat status {};
  status.st_ctim.tv_sec = seconds_since_epoch;
  status.st_ctim.tv_nsec = nanoseconds;
  return status;
}

// Equal states: the same file, unchanged; any difference in what a stat shows tells them apart.
TEST(FileStateTest, EveryFieldTellsStatesApart) {
  struct stat base = status_changed_at(1000, 5);
  base.st_dev = 1;
  base.st_ino = 2;
  base.st_mode = S_IFREG | 0644;
  base.st_uid = 3;
  base.st_gid = 4;
  base.st_size = 10;
  EXPECT_EQ(FileState(base), FileState(base));
  // Each pass changes one field in a fresh copy of base, so a field left out of the comparison
  // fails under its own number. Another field needs its own case and a higher bound.
  for (int field = 0; field < 8; ++field) {
    struct stat other = base;
    switch (field) {
      case 0:
        other.st_dev = 9;
        break;
      case 1:
        other.st_ino = 9;
        break;
      case 2:
        other.st_mode = S_IFREG | 0444;
        break;
      case 3:
        other.st_uid = 9;
        break;
      case 4:
        other.st_gid = 9;
        break;
      case 5:
        other.st_size = 11;
        break;
      case 6:
        other.st_ctim.tv_sec = 1001;
        break;
      default:
        other.st_ctim.tv_nsec = 6;
        break;
    }
    EXPECT_NE(FileState(other), FileState(base)) << "field " << field;
  }
}

}  // namespace
}  // namespace ombrelix::platform
