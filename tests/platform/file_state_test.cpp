#include "platform/file_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace ombrelix::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

struct stat status_changed_at(long long seconds_since_epoch, long nanoseconds) {
  struct stat status {};
  status.st_ctim.tv_sec = seconds_since_epoch;
  status.st_ctim.tv_nsec = nanoseconds;
  return status;
}

struct SettleCase {
  const char* name;
  long long changed_seconds;
  long changed_nanoseconds;
  system_clock::duration moment;  // since the epoch
  system_clock::duration settle_time;
  bool settled;
};

void PrintTo(const SettleCase& settle_case, std::ostream* out) {
  *out << settle_case.name;
}

class FileStateSettleTest : public ::testing::TestWithParam<SettleCase> {};

TEST_P(FileStateSettleTest, ChangedBeforeCountsTheSettleTime) {
  const SettleCase& c = GetParam();
  const FileState state(status_changed_at(c.changed_seconds, c.changed_nanoseconds));
  EXPECT_EQ(state.changed_before(system_clock::time_point(c.moment), c.settle_time), c.settled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileStateSettleTest,
    ::testing::Values(SettleCase{"LongBefore", 1000, 0, seconds(2000), seconds(3), true},
                      SettleCase{"ExactlyTheSettleTime", 1000, 0, seconds(1003), seconds(3), true},
                      SettleCase{"ANanosecondShort", 1000, 1, seconds(1003), seconds(3), false},
                      SettleCase{"WithinTheSettleTime", 1000, 0, milliseconds(1002500), seconds(3),
                                 false},
                      SettleCase{"AfterTheMoment", 1005, 0, seconds(1003), seconds(3), false},
                      SettleCase{"NoSettleTimeSameInstant", 1000, 0, seconds(1000), {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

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
