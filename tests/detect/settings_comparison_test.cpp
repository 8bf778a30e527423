/*
 * Runs the settings comparison on small pairs of files and checks the trace it leaves: records in
 * two logs, a notice on the screen, ticks in the progress column and files that stay open. Most
 * tests go through one helper that opens the pair, compares and returns the run log, so the other
 * checks must follow that call. One test takes the baseline away after opening it, to see how the
 * reopen fails.
 */
#include "detect/settings_comparison.h"

#include <gtest/gtest.h>

#include "detect/comparison_fixture.h"
#include "platform/error.h"
#include "support/case_names.h"

namespace ombrelix::detect {
namespace {

struct SettingsCase {
  const char* name;
  Lines baseline;
  Lines current;
  Lines reported;
};

// This base is a plain test without a parameter, so that the TEST_F cases can use the helper too;
// the class for the table of cases adds the parameter interface to it.
class SettingsComparisonTest : public ::testing::Test, public ComparisonFixture {
 protected:
  // The Win.ini run log after the comparison.
  Lines compare(const Lines& baseline, const Lines& current) {
    open_pair("win_ini.tmp", current, "win_ini.dir", baseline);
    compare_settings_file(services, state.progress, win_ini_notice, kWinIniScan, search());
    return logged("w_inilog.tmp");
  }
};

class SettingsCaseTest : public SettingsComparisonTest,
                         public ::testing::WithParamInterface<SettingsCase> {};

Lines changed(const Lines& lines) {
  Lines records;
  for (const std::string& line : lines)
    records.push_back("new\\changed ==>" + line);
  return records;
}

TEST_P(SettingsCaseTest, ReportsWhatTheForwardSearchMisses) {
  const SettingsCase& c = GetParam();
  EXPECT_EQ(compare(c.baseline, c.current), changed(c.reported));
  EXPECT_EQ(logged("w_inilog.txt"), changed(c.reported));
  const bool notice = text_at(18, 30, 25) == "Changes found in Win.ini " &&
                      colour_at(18, 30) == testing::colour(11, 0);
  EXPECT_EQ(notice, !c.reported.empty());
  // Both files are still open; the run sequence closes them.
  EXPECT_TRUE(services.at_end(kCurrentCopyNumber));
  EXPECT_TRUE(services.files().is_open(kBaselineNumber));
}

// A line that is found moves the read position past it. With baseline A, B and current B, A,
// finding B uses up the baseline and A is missed. The same holds for a duplicate: the first A
// takes the only one and the second is reported. Against an empty baseline each line is reported,
// repeated ones included.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCaseTest,
    ::testing::Values(
        SettingsCase{
            "Identical", {"[windows]", "load=", "run="}, {"[windows]", "load=", "run="}, {}},
        SettingsCase{"EmptyCurrentCopy", {"a"}, {}, {}},
        SettingsCase{"EmptyBaselineReportsEveryLine", {}, {"a", "b", "a"}, {"a", "b", "a"}},
        SettingsCase{"SwappedLinesReportTheFirst", {"A", "B"}, {"B", "A"}, {"A"}},
        SettingsCase{"DuplicatedLine", {"A"}, {"A", "A"}, {"A"}},
        SettingsCase{"RemovedLine", {"A", "B", "C"}, {"A", "C"}, {}},
        SettingsCase{"ChangedInPlace", {"A", "x=1", "B"}, {"A", "x=2", "B"}, {"x=2"}},
        // After the miss the search starts at the first line again and still finds B.
        SettingsCase{"InsertedLine", {"A", "B"}, {"A", "X", "B"}, {"X"}},
        SettingsCase{"LineFoundOnlyBeforeTheReadPosition", {"A", "B", "C"}, {"B", "C", "A"}, {"A"}},
        SettingsCase{"CaseAndTrailingBlanksMatter",
                     {"Load=", "run="},
                     {"load=", "run= "},
                     {"load=", "run= "}},
        SettingsCase{"EmptyLinesMatchEmptyLines", {"A", "", "B"}, {"A", "", "B"}, {}},
        SettingsCase{"EmptyLineNotInBaseline", {"A", "B"}, {"A", "", "B"}, {""}}),
    testing::NameOfCase());

// The notice starts at column 27 here, not at 30 as for Win.ini, and the records go to the logs of
// System.ini alone.
TEST_F(SettingsComparisonTest, SystemIniNoticeStandsAtItsOwnColumn) {
  open_pair("sys_ini.tmp", {"new"}, "sys_ini.dir", {"old"});
  compare_settings_file(services, state.progress, system_ini_notice, kSystemIniScan, search());
  EXPECT_EQ(text_at(18, 27, 28), "Changes found in System.ini ");
  EXPECT_EQ(colour_at(18, 27), testing::colour(11, 0));
  EXPECT_EQ(logged("s_inilog.tmp"), Lines{"new\\changed ==>new"});
  EXPECT_EQ(logged("s_inilog.txt"), Lines{"new\\changed ==>new"});
  EXPECT_FALSE(drive.store_has("w_inilog.tmp"));
}

// The baseline is opened anew after each miss: one that vanished meanwhile fails the reopen,
// after the record of the miss is on disk.
TEST_F(SettingsComparisonTest, BaselineGoneBeforeTheReopenIsFileNotFound) {
  open_pair("win_ini.tmp", {"X", "A"}, "win_ini.dir", {"A"});
  // Removed only after the pair is open: the search for "X" still runs on the open file, and the
  // missing name shows when the miss leads to the reopen.
  std::filesystem::remove(drive.store("win_ini.dir"));
  try {
    compare_settings_file(services, state.progress, win_ini_notice, kWinIniScan, search());
    FAIL() << "the baseline was not reopened";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.number(), platform::kFileNotFound);
  }
  EXPECT_EQ(logged("w_inilog.tmp"), Lines{"new\\changed ==>X"});
}

// The position starts at 22 and falls by one per line of the current copy, so three lines tick
// rows 21, 20 and 19. "b" and "c" are misses and count like the match; row 18 must stay unticked.
TEST_F(SettingsComparisonTest, OneTickAndStepPerLine) {
  compare({"a"}, {"a", "b", "c"});
  EXPECT_EQ(state.progress.position(), 19);
  for (const int row : {21, 20, 19}) {
    EXPECT_EQ(colour_at(row, 4), testing::colour(10, 6)) << row;
    EXPECT_EQ(colour_at(row, 77), testing::colour(11, 6)) << row;
  }
  EXPECT_NE(colour_at(18, 4), testing::colour(10, 6));
}

}  // namespace
}  // namespace ombrelix::detect
