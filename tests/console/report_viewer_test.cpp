/*
 * Runs the report viewer over run logs written to a test drive and compares copies of the screen
 * taken along the way. The fixture gives all five logs a report without findings, so a test need
 * only change the logs it is about. One copy is kept for each key pause answered, which makes the
 * number of pages the number of pauses, and another when the version command runs, after the first
 * four logs and before the registry's. These copies pile up over calls, so a test that runs the
 * viewer in a loop clears those it counts.
 */
#include "console/report_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "support/screen_check.h"
#include "support/screen_test.h"

namespace ombrelix::testing {
namespace {

using Lines = std::vector<std::string>;

const Lines kNoFindings = {"************ Win.ini report - 03-15-1999 - 09:01:47", "end of report"};

// A log with findings whose first line names it, so a page shows which log it is.
Lines findings_log(const std::string& name) {
  // The second line is not "end of report", so the viewer takes the log as having findings; three
  // lines fit on one page and cost one key pause.
  return {"header of " + name, "new\\changed ==>" + name, "end of report"};
}

Lines numbered_lines(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i)
    lines.push_back("line " + std::to_string(i));
  return lines;
}

class ReportViewerTest : public ScreenTest {
 protected:
  ReportViewerTest() {
    device.answer_every_poll = true;
    for (const char* name :
         {"win_log.tmp", "wsys_log.tmp", "w_inilog.tmp", "s_inilog.tmp", "reg_log.tmp"}) {
      drive.write_store(name, kNoFindings);
    }
    runner.before_each = [this](std::string_view) { at_version_command.push_back(screen()); };
  }

  // The key pauses the user answered.
  const std::vector<platform::ScreenModel>& pages() const { return device.screens_at_keys; }

  std::vector<platform::ScreenModel> at_version_command;
};

TEST_F(ReportViewerTest, SixteenLinesShowFourteenThenTwo) {
  drive.write_store("win_log.tmp", numbered_lines(16));
  console::show_report_viewer(services);

  ASSERT_EQ(pages().size(), 2u);
  for (int i = 1; i <= 14; ++i) {
    const std::string text = "line " + std::to_string(i);
    EXPECT_TRUE(shows(pages()[0], 4 + i, 10, text, 10, 0));
    EXPECT_TRUE(shows_black(pages()[0], 4 + i, 4 + i, 10 + int(text.size()), 72));
  }
  EXPECT_TRUE(shows(pages()[0], 20, 10, "Press any key to continue ...", 12, 0));
  EXPECT_TRUE(shows(pages()[1], 5, 10, "line 15", 10, 0));
  EXPECT_TRUE(shows(pages()[1], 6, 10, "line 16", 10, 0));
  EXPECT_TRUE(shows_black(pages()[1], 7, 18, 9, 72));
  EXPECT_TRUE(shows_black(screen(), 5, 20, 9, 72));
}

// The 14th line fills the page and brings a pause and a clear; only then does the viewer meet the
// end of the log, which brings its own pause.
TEST_F(ReportViewerTest, FullLastPageWaitsTwiceTheSecondTimeOverAnEmptyPanel) {
  drive.write_store("wsys_log.tmp", numbered_lines(14));
  console::show_report_viewer(services);

  ASSERT_EQ(pages().size(), 2u);
  EXPECT_TRUE(shows(pages()[0], 18, 10, "line 14", 10, 0));
  EXPECT_TRUE(shows_black(pages()[1], 5, 18, 9, 72));
}

TEST_F(ReportViewerTest, LinesAreCutTo62AndPrintedAsTheyAre) {
  const std::string long_line = std::string(60, 'x') + "ABCDEFGH";
  drive.write_store("w_inilog.tmp", {"header", long_line, "", "a\tb", "end of report"});
  console::show_report_viewer(services);

  ASSERT_EQ(pages().size(), 1u);
  const auto& page = pages()[0];
  EXPECT_TRUE(shows(page, 5, 10, "header", 10, 0));
  // Of the 68 characters, 60 x's and "AB" remain in columns 10 to 71, so column 72 must stay
  // black.
  EXPECT_TRUE(shows(page, 6, 10, long_line.substr(0, 62), 10, 0));
  EXPECT_TRUE(shows_black(page, 6, 6, 72, 72));
  EXPECT_TRUE(shows_black(page, 7, 7, 9, 72));  // the empty line keeps its row
  // The tab writes blanks up to column 17, the next of the form 8k+1.
  EXPECT_TRUE(shows(page, 8, 10, "a      b", 10, 0));
  EXPECT_TRUE(shows(page, 9, 10, "end of report", 10, 0));
}

TEST_F(ReportViewerTest, FindingsTestLooksAtTheFirstTwoLines) {
  // A second line counts as the end mark when it begins with the 13 characters "end of report",
  // case included. "end of reports follow" therefore hides the log, while "End of report" or a
  // leading blank lets it be shown.
  const struct {
    Lines log;
    bool shown;
  } cases[] = {
      {{"header", "end of report"}, false},
      {{"end of report"}, false},  // one line: the second is never read
      {{"header", "end of reports follow", "new\\changed ==>x"}, false},
      {{"header", "end of report", "new\\changed ==>left by an ended run"}, false},
      {{"header", "new\\changed ==>x", "end of report"}, true},
      {{"header", "End of report"}, true},
      {{"header", " end of report"}, true},
      {{"end of repor", "end of report"}, false},
  };
  for (const auto& c : cases) {
    drive.write_store("s_inilog.tmp", c.log);
    device.screens_at_keys.clear();
    console::show_report_viewer(services);
    EXPECT_EQ(pages().size(), c.shown ? 1u : 0u) << c.log[0] << " / " << c.log.back();
  }
}

TEST_F(ReportViewerTest, AOneLineLogWithFindingsReadsPastItsEnd) {
  // The first line is not the end mark, so the viewer goes on to read a second line that does not
  // exist.
  drive.write_store("win_log.tmp", {"header"});
  try {
    console::show_report_viewer(services);
    FAIL() << "no error";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.number(), platform::kInputPastEndOfFile);
  }
}

TEST_F(ReportViewerTest, ShowsTheLogsInItsOwnOrderAndTheRegistryOnlyOnWindows9x) {
  const struct {
    std::string version_line;
    std::vector<std::string> shown;
  } cases[] = {
      {"Windows 98 [Version 4.10.2222]",
       {"win_log.tmp", "wsys_log.tmp", "w_inilog.tmp", "s_inilog.tmp", "reg_log.tmp"}},
      {"Windows 95. [Version 4.00.950]",
       {"win_log.tmp", "wsys_log.tmp", "w_inilog.tmp", "s_inilog.tmp", "reg_log.tmp"}},
      {"Microsoft Windows XP [Version 5.1.2600]",
       {"win_log.tmp", "wsys_log.tmp", "w_inilog.tmp", "s_inilog.tmp"}},
  };
  for (const auto& c : cases) {
    for (const char* name :
         {"win_log.tmp", "wsys_log.tmp", "w_inilog.tmp", "s_inilog.tmp", "reg_log.tmp"}) {
      drive.write_store(name, findings_log(name));
    }
    runner.version_line = c.version_line;
    runner.lines.clear();
    device.screens_at_keys.clear();
    console::show_report_viewer(services);

    EXPECT_EQ(runner.lines, std::vector<std::string>{"ver > c:\\windows\\ombrelix\\ver.txt"});
    // A mismatch must stop the test here, since the loop below indexes the pages by the expected
    // logs.
    ASSERT_EQ(pages().size(), c.shown.size()) << c.version_line;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      // Each log starts on row 5 of a freshly cleared panel.
      EXPECT_TRUE(shows(pages()[i], 5, 10, "header of " + c.shown[i], 10, 0));
      EXPECT_TRUE(shows_black(pages()[i], 8, 18, 9, 72));
    }
    for (int number = 1; number <= 255; ++number)
      EXPECT_FALSE(services.files().is_open(number));
  }
}

TEST_F(ReportViewerTest, RegistryRunLogIsNotOpenedWhenTheProbeFails) {
  // With the file gone, an attempt to open it would raise an error and end the test.
  std::filesystem::remove(drive.store() / "reg_log.tmp");
  runner.version_line = "MS-DOS Version 6.22";
  console::show_report_viewer(services);
  EXPECT_TRUE(pages().empty());
}

TEST_F(ReportViewerTest, WithoutFindingsOnlyRows12And18AreBlanked) {
  drive.write_store("win_log.tmp", {"header", "end of report"});
  console::show_report_viewer(services);

  EXPECT_TRUE(pages().empty());
  ASSERT_EQ(at_version_command.size(), 1u);
  // Both strings are written in colour 0 on 0: the cells hold the characters, but nothing is
  // visible.
  EXPECT_TRUE(shows(at_version_command[0], 12, 33, "    cancella     ", 0, 0));
  EXPECT_TRUE(shows(at_version_command[0], 18, 26, "cancella la scritta in basso  ", 0, 0));
  EXPECT_TRUE(shows_black(screen(), 5, 20, 9, 72));
}

// Only the Windows\system log's last page is cleared at once; another log's last page stays
// until the next clear.
TEST_F(ReportViewerTest, OnlyTheWindowsSystemLogIsClearedAfterItsLastPage) {
  const struct {
    const char* log;
    bool stays;
  } cases[] = {
      {"win_log.tmp", true},
      {"wsys_log.tmp", false},
      {"w_inilog.tmp", true},
      {"s_inilog.tmp", true},
  };
  for (const auto& c : cases) {
    // The previous case's findings must go first, or its log would add a page and could change
    // what the copy shows.
    for (const char* name : {"win_log.tmp", "wsys_log.tmp", "w_inilog.tmp", "s_inilog.tmp"}) {
      drive.write_store(name, kNoFindings);
    }
    drive.write_store(c.log, findings_log(c.log));
    at_version_command.clear();
    console::show_report_viewer(services);

    ASSERT_EQ(at_version_command.size(), 1u);
    if (c.stays) {
      EXPECT_TRUE(shows(at_version_command[0], 5, 10, std::string("header of ") + c.log, 10, 0));
    } else {
      EXPECT_TRUE(shows_black(at_version_command[0], 5, 20, 9, 72)) << c.log;
    }
  }
}

}  // namespace
}  // namespace ombrelix::testing
