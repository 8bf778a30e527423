/*
 * Checks the functions that append report records to a pair of logs, the history (.txt) and the
 * log of the current run (.tmp). The fixture supplies a temporary drive and the services the
 * writers act on, and the tests read the logs back from that drive. One parameterised suite
 * compares the lines added to both logs. The other occupies a file number beforehand, so that the
 * failing open reveals which number a writer uses and which log it writes first.
 */
#include "logs/log_records.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/error.h"
#include "support/case_names.h"
#include "support/error_of.h"
#include "support/store_fixture.h"

namespace ombrelix::logs {
namespace {

using platform::error_of;

using Lines = std::vector<std::string>;

// A clock that moves on one second every time it is read, as a slow disk would let it.
class TickingClockDevice : public platform::TestDevice {
 public:
  using TestDevice::TestDevice;
  // The first read returns the start time and each later one a second more: from 47 the seconds
  // run 47, 48, 49. Nothing carries into the minute, so a start close to 59 would soon give
  // seconds out of range.
  platform::LocalTime now() override {
    platform::LocalTime time = TestDevice::now();
    time.second += reads_++;
    return time;
  }

 private:
  int reads_ = 0;
};

// Both helpers name the files behind kWindowsLogs, so a test that reads through them has to write
// with kWindowsLogs too.
class LogRecordsTest : public ::testing::Test, public testing::StoreFixture {
 protected:
  Lines history() const { return drive.store_lines("win_log.txt"); }
  Lines run_log() const { return drive.store_lines("win_log.tmp"); }
};

TEST_F(LogRecordsTest, HeaderIsLabelDateAndTime) {
  // The label's own trailing blank is kept and the header adds " - " after it, hence the two
  // blanks before the dash in the expected line.
  write_report_header(services, kSystemIniLogs, "************ System.ini report ");
  const Lines expected{"************ System.ini report  - 03-15-1999 - 09:01:47"};
  EXPECT_EQ(drive.store_lines("s_inilog.txt"), expected);
  EXPECT_EQ(drive.store_lines("s_inilog.tmp"), expected);
}

TEST(LogRecordsClockTest, EachHeaderReadsTheClockAnew) {
  const testing::TemporaryDrive drive(testing::DriveLayout::kStore);
  TickingClockDevice device({1999, 3, 15, 9, 1, 47, 0});
  platform::Drive drive_c(drive.root());
  testing::RecordingRunner runner;
  platform::Services services(device, drive_c, runner);
  // This single call stamps both logs, reading the clock separately for each.
  write_report_header(services, kWinIniLogs, "************ Win.ini report");
  const Lines history = drive.store_lines("w_inilog.txt");
  const Lines run_log = drive.store_lines("w_inilog.tmp");
  ASSERT_EQ(history.size(), 1u);
  ASSERT_EQ(run_log.size(), 1u);
  // Compared only up to the minutes, because the seconds depend on how many times the clock was
  // read before.
  EXPECT_TRUE(history[0].starts_with("************ Win.ini report - 03-15-1999 - 09:01:"));
  EXPECT_TRUE(run_log[0].starts_with("************ Win.ini report - 03-15-1999 - 09:01:"));
  // Fails if one time stamp were taken and reused for both logs.
  EXPECT_NE(history[0], run_log[0]);
}

// A case wraps its call in a function so that writers with different parameters fit one table. An
// empty list of expected lines means that the logs must stay as they were.
struct RecordCase {
  const char* name;
  std::function<void(platform::Services&)> write;
  Lines expected;  // in each of the two logs
};

class RecordTest : public LogRecordsTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordTest, AppendsTheSameLinesToBothLogs) {
  // Both logs start with a line of their own, so a writer that truncated a log instead of
  // appending would lose it and fail the comparison.
  drive.write_store("win_log.txt", {"older run"});
  drive.write_store("win_log.tmp", {"left behind"});
  GetParam().write(services);
  Lines history_expected{"older run"};
  Lines run_expected{"left behind"};
  for (const std::string& line : GetParam().expected) {
    history_expected.push_back(line);
    run_expected.push_back(line);
  }
  // Read while the program goes on: each record is closed, so complete on disk at once.
  EXPECT_EQ(history(), history_expected);
  EXPECT_EQ(run_log(), run_expected);
}

// The key is 19 characters wide, as in the first columns of a listing line, and its trailing
// blanks must reach the log unchanged.
const std::string kKey = "REGEDIT  EXE       ";
const std::string kOldSize = "      120,320 ";
const std::string kNewSize = "      121,856 ";

INSTANTIATE_TEST_SUITE_P(
    Records, RecordTest,
    ::testing::Values(
        RecordCase{"ChangedLine",
                   [](platform::Services& s) { write_changed_line(s, kWindowsLogs, "a=b "); },
                   {"new\\changed ==>a=b "}},
        RecordCase{"NewFile",
                   [](platform::Services& s) {
                     // The pair holds the file numbers to open: the first for the history, the
                     // second for the run log.
                     write_new_file(s, kWindowsLogs, {3, 4}, kKey);
                   },
                   {"new file or change ===>" + kKey}},
        RecordCase{"NewFileWithShortKey",
                   [](platform::Services& s) {
                     write_new_file(s, kWindowsLogs, {8, 9}, "x");
                   },
                   {"new file or change ===>x"}},
        RecordCase{"NewFileWithEmptyKeyWritesNothing",
                   [](platform::Services& s) {
                     // An empty key means that there is nothing to report, so not even the "new
                     // file" label may appear.
                     write_new_file(s, kWindowsLogs, {3, 4}, "");
                   },
                   {}},
        RecordCase{"SizeVariation",
                   [](platform::Services& s) {
                     // One call gives two lines, the key and then both sizes. The blank that ends
                     // the new size is what separates it from "bytes": "121,856 bytes".
                     write_size_variation(s, kWindowsLogs, {6, 7}, kKey, kOldSize, kNewSize);
                   },
                   {"size variation =======>" + kKey, kOldSize + " =======>" + kNewSize + "bytes"}},
        RecordCase{"EqualSizesWriteNothing",
                   [](platform::Services& s) {
                     // With equal sizes both lines are dropped, the one with the key included.
                     write_size_variation(s, kWindowsLogs, {9, 10}, kKey, kOldSize, kOldSize);
                   },
                   {}},
        RecordCase{"EndOfReport",
                   [](platform::Services& s) { write_end_of_report(s, kWindowsLogs); },
                   {"end of report"}}),
    testing::NameOfCase());

// The directory records go through fixed numbers while files 1 and 2 hold the listings. A
// number that is taken shows which one a writer uses, and that the history log comes first.
struct NumbersCase {
  // The two numbers must match those the call really uses. A wrong one would leave the writer's
  // number free, and the expected error would not come.
  const char* name;
  std::function<void(platform::Services&)> write;
  int history_number;
  int run_log_number;
};

class RecordNumbersTest : public LogRecordsTest,
                          public ::testing::WithParamInterface<NumbersCase> {};

TEST_P(RecordNumbersTest, HistoryLogFirstThroughItsOwnNumber) {
  const NumbersCase& c = GetParam();
  // An empty file that serves only to keep a number occupied.
  drive.write_store("taken", {});
  services.open_input("c:\\windows\\ombrelix\\taken", c.history_number);
  EXPECT_EQ(error_of([&] { c.write(services); }), platform::kFileAlreadyOpen);
  // The history is opened first, so a failure there must leave no log behind.
  EXPECT_FALSE(drive.store_has("win_log.txt"));
  // Frees the history's number. Otherwise the second half would fail at the history again and
  // never get to the run log.
  services.close(c.history_number);

  services.open_input("c:\\windows\\ombrelix\\taken", c.run_log_number);
  EXPECT_EQ(error_of([&] { c.write(services); }), platform::kFileAlreadyOpen);
  // Now the history record is already written when opening the run log fails, which proves the
  // order of the two.
  EXPECT_FALSE(history().empty());
  EXPECT_FALSE(drive.store_has("win_log.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, RecordNumbersTest,
    ::testing::Values(
        NumbersCase{"Header",
                    [](platform::Services& s) { write_report_header(s, kWindowsLogs, "x"); }, 3, 4},
        NumbersCase{"ChangedLine",
                    [](platform::Services& s) { write_changed_line(s, kWindowsLogs, "x"); }, 3, 4},
        NumbersCase{"SystemNewFile",
                    [](platform::Services& s) {
                      // Number 9 is the run log's here and the history's in the size variation
                      // below, so a number alone does not tell which log it belongs to.
                      write_new_file(s, kWindowsLogs, {8, 9}, "x");
                    },
                    8, 9},
        NumbersCase{"SystemSizeVariation",
                    [](platform::Services& s) {
                      write_size_variation(s, kWindowsLogs, {9, 10}, "x", "1", "2");
                    },
                    9, 10},
        NumbersCase{"EndOfReport",
                    [](platform::Services& s) { write_end_of_report(s, kWindowsLogs); }, 3, 4}),
    testing::NameOfCase());

}  // namespace
}  // namespace ombrelix::logs
