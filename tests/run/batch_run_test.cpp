// ombrelix --batch through the real program: no terminal (standard input from /dev/null,
// output into files), the report as text on standard output, messages on standard error,
// and the exit status as diff gives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_drive/demo_drive.h"
#include "demo_drive/demo_install.h"
#include "platform/drive_lock.h"
#include "support/case_names.h"
#include "support/temp_folder.h"
#include "support/temporary_drive.h"

namespace ombrelix::testing {
namespace {

namespace demo = tools::demo_drive;

struct BatchRun {
  std::string out;
  std::string err;
  int status = -1;
};

BatchRun run_batch(const std::filesystem::path& drive) {
  const platform::TempFolder streams;
  const std::string line = "OMBRELIX_DRIVE_C='" + drive.string() +
                           "' '" OMBRELIX_BINARY_DIR "/ombrelix' --batch </dev/null >'" +
                           (streams / "out").string() + "' 2>'" + (streams / "err").string() + "'";
  const int status = std::system(line.c_str());
  return {streams.read("out"), streams.read("err"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The report headers in the order they appear; each line begins with its label.
std::vector<std::string> report_labels(const std::string& report) {
  std::vector<std::string> labels;
  for (const std::string& line : lines_of(report)) {
    if (line.starts_with("************ "))
      labels.push_back(line.substr(0, line.find(" - ")));
  }
  return labels;
}

void append(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

TEST(BatchRunTest, FirstRunThenNoChangeThenTheInstallThenNoChangeAgain) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());

  const BatchRun setup = run_batch(drive.root());
  EXPECT_EQ(setup.status, 0);
  EXPECT_EQ(setup.out, "");
  EXPECT_EQ(setup.err.rfind("DISCLAIMER\n\nTHIS SOFTWARE", 0), 0u) << setup.err;
  EXPECT_EQ(setup.err.find("PRESS"), std::string::npos) << "nobody is asked";
  EXPECT_TRUE(drive.store_has("win.1st"));
  EXPECT_TRUE(drive.store_has("reg.txt"));

  const BatchRun unchanged = run_batch(drive.root());
  EXPECT_EQ(unchanged.status, 0) << unchanged.err;
  EXPECT_EQ(unchanged.out, "");
  EXPECT_EQ(unchanged.err, "");

  demo::install_demo_application(drive.root(), demo::windows98());
  const BatchRun changed = run_batch(drive.root());
  EXPECT_EQ(changed.status, 1) << changed.err;
  EXPECT_EQ(changed.err, "");
  // The viewer's order, not the order of the scans.
  EXPECT_EQ(report_labels(changed.out),
            (std::vector<std::string>{
                "************ Windows report", "************ Windows\\System report",
                "************ Win.ini report", "************ System.ini report ",
                "************ Windows registry report"}));
  // Lines are whole, not cut to the viewer's 62 columns.
  const std::string tray =
      "new\\changed ==>\"PaintShopTray\"=\"C:\\\\Program Files\\\\Paint Shop 98\\\\pstray.exe\"";
  ASSERT_GT(tray.size(), 62u);
  EXPECT_NE(changed.out.find("\n" + tray + "\n"), std::string::npos) << changed.out;
  EXPECT_FALSE(drive.store_has("reg_log.tmp")) << "the run cleanup ran";
  // The report shows the run log, which the history log ends with.
  const std::vector<std::string> shown = lines_of(changed.out);
  const std::vector<std::string> history = drive.store_lines("reg_log.txt");
  ASSERT_GE(history.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(history.end() - 5, history.end()),
            std::vector<std::string>(shown.end() - 5, shown.end()));

  const BatchRun again = run_batch(drive.root());
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(again.out, "");
}

// A report that cannot be written is the run's error: the run logs and baselines stay as after
// an abort, so the next run still reports the findings instead of answering "no change".
TEST(BatchRunTest, AReportThatCannotBeWrittenKeepsItsFindingsForTheNextRun) {
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full to fill standard output";
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  ASSERT_EQ(run_batch(drive.root()).status, 0);
  demo::install_demo_application(drive.root(), demo::windows98());

  const platform::TempFolder streams;
  const std::string line = "OMBRELIX_DRIVE_C='" + drive.root().string() +
                           "' '" OMBRELIX_BINARY_DIR
                           "/ombrelix' --batch </dev/null >/dev/full 2>'" +
                           (streams / "err").string() + "'";
  const int status = std::system(line.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(streams.read("err"),
            "ombrelix: Program aborted. Error n\xC2\xB0 61 detected\n"
            "ombrelix: error 61 (Disk full) in write of the report of standard output\n");
  EXPECT_TRUE(drive.store_has("reg_log.tmp")) << "the run cleanup did not run";

  // Each run log holds the report of the run that could not show it, then this run's own.
  const BatchRun next = run_batch(drive.root());
  EXPECT_EQ(next.status, 1) << next.err;
  std::vector<std::string> twice;
  for (const char* label : {"************ Windows report", "************ Windows\\System report",
                            "************ Win.ini report", "************ System.ini report ",
                            "************ Windows registry report"}) {
    twice.push_back(label);
    twice.push_back(label);
  }
  EXPECT_EQ(report_labels(next.out), twice);
  EXPECT_NE(next.out.find("PaintShopTray"), std::string::npos) << next.out;
}

// The program with standard output on a pipe whose reader has already gone, as `head -1`
// leaves it once it has its line; gives the exit status, or -1 when a signal ended it.
int run_batch_into_a_closed_pipe(const std::filesystem::path& drive,
                                 const std::filesystem::path& errors) {
  int ends[2];
  if (::pipe(ends) != 0)
    return -1;
  ::close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string program = OMBRELIX_BINARY_DIR "/ombrelix";
  const std::string drive_c = "OMBRELIX_DRIVE_C=" + drive.string();
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--batch"), nullptr};
  char* const envp[] = {const_cast<char*>(drive_c.c_str()), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  int status = 0;
  if (spawned != 0 || ::waitpid(child, &status, 0) != child)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A reader that stops early ends the report only: the run goes on to its cleanup and its
// refresh and ends with the status it would have had, so the next run finds no change.
TEST(BatchRunTest, AReaderThatStopsEarlyEndsOnlyTheReport) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  ASSERT_EQ(run_batch(drive.root()).status, 0);
  demo::install_demo_application(drive.root(), demo::windows98());

  const platform::TempFolder streams;
  EXPECT_EQ(run_batch_into_a_closed_pipe(drive.root(), streams / "err"), 1);
  EXPECT_EQ(streams.read("err"), "");
  EXPECT_FALSE(drive.store_has("reg_log.tmp")) << "the run cleanup ran";
  const BatchRun next = run_batch(drive.root());
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(next.out, "");
}

// Bytes from a file reach the terminal only as text: control codes in caret form, code page
// 437 letters as UTF-8.
TEST(BatchRunTest, TheReportIsUtf8WithControlCodesInCaretForm) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::not_windows9x());
  ASSERT_EQ(run_batch(drive.root()).status, 0);
  append(drive.root() / "WINDOWS" / "WIN.INI",
         std::string("caf\x82=\x1b]0;owned\x07\x1b[2J\tend\x7f\r\n"));
  const BatchRun changed = run_batch(drive.root());
  EXPECT_EQ(changed.status, 1) << changed.err;
  EXPECT_NE(changed.out.find("new\\changed ==>caf\xC3\xA9=^[]0;owned^G^[[2J^Iend\xE2\x8C\x82\n"),
            std::string::npos)
      << changed.out;
  for (const char byte : changed.out)
    EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 32) << int(byte);
}

struct TroubleCase {
  std::string name;
  std::vector<std::string> removed;  // files of the store folder removed after the second run
  std::string message;  // on standard error, before the host path of the first removed file
  std::string hint;     // after the host path
};

class BatchTroubleTest : public ::testing::TestWithParam<TroubleCase> {};

// A run that ends on an error gives status 2, and on standard error its abort message and the
// line that says what failed, where; the findings of the scans before it stay in the logs,
// not on standard output.
TEST_P(BatchTroubleTest, AnErrorEndsTheRunWithStatus2AndItsAbortMessage) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::windows98());
  ASSERT_EQ(run_batch(drive.root()).status, 0);
  ASSERT_EQ(run_batch(drive.root()).status, 0);
  for (const std::string& removed : GetParam().removed)
    std::filesystem::remove(drive.store(removed));
  const BatchRun failed = run_batch(drive.root());
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, GetParam().message + " (" +
                            drive.store(GetParam().removed.front()).string() + ")" +
                            GetParam().hint + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Store, BatchTroubleTest,
    ::testing::Values(TroubleCase{"FirstSnapshot",
                                  {"win.1st"},
                                  "ombrelix: Program aborted. Error n\xC2\xB0 53 detected\n"
                                  "ombrelix: error 53 (File not found) in open for input of "
                                  "C:\\WINDOWS\\ombrelix\\win.1st",
                                  "; win.1st is missing from the store folder: ombrelix "
                                  "--retake-baselines takes the present state as the new "
                                  "baselines and keeps the history logs, or remove the store "
                                  "folder to start over"},
                      TroubleCase{"RegistryBaseline",
                                  {"reg.txt"},
                                  "ombrelix: Program aborted. Error n\xC2\xB0 53 detected\n"
                                  "ombrelix: error 53 (File not found) in open for input of "
                                  "C:\\WINDOWS\\ombrelix\\reg.txt",
                                  "; reg.txt is missing from the store folder: ombrelix "
                                  "--retake-baselines takes the present state as the new "
                                  "baselines and keeps the history logs, or remove the store "
                                  "folder to start over"}),
    NameOfCase());

// An error inside the first-run setup is caught by nothing: it still ends a batch run as trouble.
TEST(BatchRunTest, AStoreFolderThatCannotBeMadeEndsTheFirstRunWithStatus2) {
  TemporaryDrive drive(DriveLayout::kEmpty);
  demo::make_demo_drive(drive.root(), demo::not_windows9x());
  write_bytes(drive.root() / "WINDOWS" / "ombrelix", "a file where the store folder goes");
  const BatchRun failed = run_batch(drive.root());
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("ombrelix: error 76 (Path not found) in open for input of "
                            "C:\\WINDOWS\\ombrelix\\ver.txt (" +
                            drive.store("ver.txt").string() + ")\n"),
            std::string::npos)
      << failed.err;
}

TEST(BatchRunTest, ADriveWithoutAWindowsFolderIsTroubleBeforeAnythingIsWritten) {
  const platform::TempFolder empty;
  const BatchRun run = run_batch(empty.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("OMBRELIX_DRIVE_C"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

TEST(BatchRunTest, ADriveThatAnotherMonitorHoldsIsTroubleBeforeAnythingIsWritten) {
  const TemporaryDrive drive(DriveLayout::kWindowsSystem);
  const auto other_monitor = platform::DriveLock::take(platform::Drive(drive.root()));
  ASSERT_TRUE(other_monitor.has_value());
  const BatchRun run = run_batch(drive.root());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("another Ombrelix run is using drive C:"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(drive.store()));
}

}  // namespace
}  // namespace ombrelix::testing
