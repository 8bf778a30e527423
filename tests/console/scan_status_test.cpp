/*
 * Checks the decision to show the no-changes notice, which depends on whether a run log's second
 * line marks a report without findings. Each case writes the win.ini run log into a fresh store,
 * calls the check and reads the screen back for the notice's two lines of text and their colours.
 * A log that is too short or missing must raise its error to the caller.
 */
#include "console/scan_status.h"

#include <gtest/gtest.h>

#include "logs/scan_logs.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/store_fixture.h"

namespace ombrelix::console {
namespace {

using Lines = std::vector<std::string>;

class NoChangeCheckTest : public ::testing::Test, public testing::StoreFixture {
 protected:
  bool notice_shown() {
    return text_at(18, 31, 19) == "No changes detected" &&
           colour_at(18, 31) == testing::colour(10, 0) &&
           text_at(20, 11, 61) == "Please send a donation to UNICEF, help children of war zones!" &&
           colour_at(20, 11) == testing::colour(12, 0);
  }
  int check(const Lines& run_log) {
    drive.write_store("w_inilog.tmp", run_log);
    no_change_check(services, logs::kWinIniLogs.run_log);
    return notice_shown() ? 1 : 0;
  }
};

struct CheckCase {
  const char* name;
  Lines run_log;
  bool notice;
};

class NoChangeCheckCaseTest : public NoChangeCheckTest,
                              public ::testing::WithParamInterface<CheckCase> {};

// Only the second line decides: "end of reportage" cut to 13 characters is "end of report" and
// brings the notice.
TEST_P(NoChangeCheckCaseTest, NoticeFollowsTheSecondLine) {
  EXPECT_EQ(check(GetParam().run_log) == 1, GetParam().notice);
  // The notice leaves colour 0 on 0 behind; without it nothing is drawn and the colour stays 7 on
  // 0.
  EXPECT_EQ(services.screen().colour(), testing::colour(GetParam().notice ? 0 : 7, 0));
  // File 1 is free again.
  services.open_input("c:\\windows\\ombrelix\\w_inilog.tmp", 1);
}

const std::string kHeader = "************ Win.ini report - 03-15-1999 - 09:01:47";

INSTANTIATE_TEST_SUITE_P(
    Cases, NoChangeCheckCaseTest,
    ::testing::Values(
        CheckCase{"NoFindings", {kHeader, "end of report"}, true},
        CheckCase{"AFinding", {kHeader, "new\\changed ==>a=b", "end of report"}, false},
        CheckCase{"OnlyTheFirst13CharactersCount", {kHeader, "end of reportage"}, true},
        CheckCase{"CaseMatters", {kHeader, "End of report"}, false},
        CheckCase{"LeadingBlankDoesNotCount", {kHeader, " end of report"}, false},
        CheckCase{"ThirdLineIsNeverRead", {kHeader, "x", "end of report"}, false},
        // A run that ended early left its section: the check follows the old lines.
        CheckCase{"LeftoverSectionWithoutFindings",
                  {kHeader, "end of report", kHeader, "new\\changed ==>a=b", "end of report"},
                  true},
        CheckCase{"LeftoverSectionWithFindings",
                  {kHeader, "new\\changed ==>a=b", "end of report", kHeader, "end of report"},
                  false}),
    testing::NameOfCase());

TEST_F(NoChangeCheckTest, ReadsTwoLinesWithoutTestingTheEnd) {
  // The lone header is taken as the first line, so the second read has nothing left.
  drive.write_store("w_inilog.tmp", {kHeader});
  try {
    no_change_check(services, logs::kWinIniLogs.run_log);
    FAIL() << "read past the end";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.number(), platform::kInputPastEndOfFile);
  }
}

TEST_F(NoChangeCheckTest, MissingRunLogIsAnError) {
  try {
    // No run log was written, so opening it fails; the error must reach the caller rather than
    // pass for a run without changes.
    no_change_check(services, logs::kWinIniLogs.run_log);
    FAIL() << "opened a missing run log";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.number(), platform::kFileNotFound);
  }
}

}  // namespace
}  // namespace ombrelix::console
