/*
 * Runs the four file scans against prepared store files and checks the progress bar, the commands,
 * the pauses, the logs and the screen areas that are cleared. Each scan issues a copy or listing
 * command, writes a header to two logs, compares the current copy with its baseline and ends the
 * report. The scans of a test share one state and run in index order from 0, because what one
 * leaves in the bar or on the screen can carry over to the next.
 */
#include "run/file_scan.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "support/store_fixture.h"

namespace ombrelix::run {
namespace {

using Lines = std::vector<std::string>;

// The scans on a store folder whose snapshots were written beforehand: the commands are only
// recorded, so the current copies are the files the test put there.
class FileScanTest : public ::testing::Test, public testing::StoreFixture {
 protected:
  // Each current copy equals its baseline, so no scan finds a change; the pairs have 3, 2, 1 and 4
  // lines, so each scan moves the bar by a different amount.
  FileScanTest() {
    drive.write_store("win_ini.tmp", {"a", "b", "c"});
    drive.write_store("win_ini.dir", {"a", "b", "c"});
    drive.write_store("sys_ini.tmp", {"x", "y"});
    drive.write_store("sys_ini.dir", {"x", "y"});
    drive.write_store("wincomp.dir", {"one"});
    drive.write_store("win.dir", {"one"});
    drive.write_store("winc_sys.dir", {"s1", "s2", "s3", "s4"});
    drive.write_store("winsys.dir", {"s1", "s2", "s3", "s4"});
  }
  const FileScan& scan(int index) { return file_scans()[index]; }
  bool blank_black(int row, int column, int length) {
    // A blank in a colour other than black on black counts as not cleared.
    for (int c = column; c < column + length; ++c)
      if (screen().cell(row, c) != platform::Cell{' ', testing::colour(0, 0)})
        return false;
    return true;
  }
};

TEST_F(FileScanTest, ProgressGoesOnExceptForTheWindowsSystemScan) {
  // The position drops by one per line: 3 lines end at 19, 2 more at 17, 1 more at 16. The last
  // scan begins anew at 22, as the first did, and its 4 lines end at 18.
  const int after[] = {19, 17, 16, 18};
  for (int index = 0; index < 4; ++index) {
    run_file_scan(state, scan(index));
    EXPECT_EQ(state.progress.position(), after[index]) << index;
    EXPECT_FALSE(services.files().is_open(1));
    EXPECT_FALSE(services.files().is_open(2));
  }
  EXPECT_EQ(runner.lines,
            (Lines{"copy c:\\windows\\win.ini c:\\windows\\ombrelix\\win_ini.tmp > nul",
                   "copy c:\\windows\\system.ini c:\\windows\\ombrelix\\sys_ini.tmp > nul",
                   "dir c:\\windows > c:\\windows\\ombrelix\\wincomp.dir",
                   "dir c:\\windows\\system > c:\\windows\\ombrelix\\\\winc_sys.dir"}));
  EXPECT_EQ(device.pauses(), (std::vector<int>{1, 1, 1, 1}));
}

// A current copy without lines is neither ticked nor stepped, but still wiped: the next scan
// goes on from where the one before it left the bar.
TEST_F(FileScanTest, EmptyCurrentCopyLeavesTheProgressWhereItWas) {
  run_file_scan(state, scan(0));
  drive.write_store("sys_ini.tmp", {});
  run_file_scan(state, scan(1));
  EXPECT_EQ(state.progress.position(), 19);
  for (int row = 4; row <= 21; ++row)
    EXPECT_EQ(colour_at(row, 77), testing::colour(0, 0)) << row;
  // The header and the end line are written even when there is nothing to compare.
  EXPECT_EQ(drive.store_lines("s_inilog.tmp").size(), 2u);
}

TEST_F(FileScanTest, EachScanWritesItsSectionToBothLogs) {
  for (int index = 0; index < 4; ++index)
    run_file_scan(state, scan(index));
  // The headers are one second apart, in step with the one-second pause of each scan, and are
  // compared exactly, down to the two blanks before the dash in the System.ini line.
  const struct {
    const char* history;
    const char* run_log;
    const char* header;
  } logs[] = {
      {"w_inilog.txt", "w_inilog.tmp", "************ Win.ini report - 03-15-1999 - 09:01:47"},
      {"s_inilog.txt", "s_inilog.tmp", "************ System.ini report  - 03-15-1999 - 09:01:48"},
      {"win_log.txt", "win_log.tmp", "************ Windows report - 03-15-1999 - 09:01:49"},
      {"wsys_log.txt", "wsys_log.tmp",
       "************ Windows\\System report - 03-15-1999 - 09:01:50"},
  };
  for (const auto& log : logs) {
    const Lines expected{log.header, "end of report"};
    EXPECT_EQ(drive.store_lines(log.history), expected);
    EXPECT_EQ(drive.store_lines(log.run_log), expected);
  }
}

TEST_F(FileScanTest, BannerThenTheClearingsOfEachScan) {
  // The screen is checked between the scans because a later one draws over what an earlier one
  // left.
  run_file_scan(state, scan(0));
  EXPECT_TRUE(blank_black(10, 20, 45));
  EXPECT_TRUE(blank_black(18, 20, 45));
  // Win.ini leaves "scanning" standing; System.ini's clearing removes it.
  EXPECT_EQ(text_at(12, 33, 17), "    scanning     ");
  EXPECT_EQ(colour_at(12, 37), testing::colour(12, 0));

  run_file_scan(state, scan(1));
  EXPECT_TRUE(blank_black(10, 20, 45));
  EXPECT_TRUE(blank_black(12, 27, 45));
  EXPECT_TRUE(blank_black(18, 20, 45));

  run_file_scan(state, scan(2));
  run_file_scan(state, scan(3));
  // The last scan clears nothing after its pause.
  EXPECT_EQ(text_at(10, 30, 33), "Windows\\system directory         ");
  EXPECT_EQ(colour_at(10, 30), testing::colour(10, 0));
  EXPECT_EQ(text_at(12, 33, 17), "    scanning     ");
  EXPECT_EQ(text_at(18, 31, 19), "No changes detected");
  // The scan panel was drawn for it: its frame in colour 4.
  EXPECT_EQ(colour_at(5, 10), testing::colour(4, 0));
  EXPECT_EQ(text_at(20, 11, 6), "Please");
  EXPECT_EQ(colour_at(20, 11), testing::colour(12, 0));
}

TEST_F(FileScanTest, MissingCurrentCopyFailsAfterTheHeader) {
  // The copy command is only recorded and does not make the file again, so opening it fails.
  std::filesystem::remove(drive.store("win_ini.tmp"));
  try {
    run_file_scan(state, scan(0));
    FAIL() << "opened a missing current copy";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.number(), platform::kFileNotFound);
  }
  // The header is there but no end line, which shows that the log was begun before the current
  // copy was opened.
  EXPECT_EQ(drive.store_lines("w_inilog.tmp").size(), 1u);
}

}  // namespace
}  // namespace ombrelix::run
