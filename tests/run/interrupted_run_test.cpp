// Runs that cannot be seen, that the user or a signal ends, and a second run on the same
// drive, as the user's terminal sees them: the built program on a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "demo_drive/demo_drive.h"
#include "support/program_in_pty.h"
#include "support/program_start.h"
#include "support/pty_pair.h"
#include "support/temporary_drive.h"

namespace ombrelix::run {
namespace {

namespace fs = std::filesystem;
using platform::terminal::ProgramInPty;
using platform::terminal::VtermScreen;

constexpr std::string_view kDisclaimerQuestion = "PRESS ESCAPE TO QUIT";
constexpr std::string_view kTooSmallNotice = "Ombrelix needs a terminal of at least 80 x 25";
constexpr std::string_view kNoChanges = "No changes detected";
// What gives the terminal back: colours reset, autowrap and cursor on.
constexpr std::string_view kGivenBack = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::chrono::seconds kLongWait{60};

bool shows(const VtermScreen& screen, std::string_view text) {
  return screen.text().find(text) != std::string::npos;
}

bool raw(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

// Every file under a folder by its path there, with its bytes ("/" for a folder); empty for a
// missing folder.
std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder))
    return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files[fs::relative(entry.path(), folder).string()] =
        entry.is_directory() ? "/" : testing::read_bytes(entry.path());
  }
  return files;
}

bool holds_temporary_file(const fs::path& folder) {
  for (const auto& [name, bytes] : files_in(folder)) {
    if (name.starts_with(".ombrelix-"))
      return true;
  }
  return false;
}

class InterruptedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::demo_drive::make_demo_drive(drive_.root(), tools::demo_drive::windows98());
  }

  std::unique_ptr<ProgramInPty> start(ProgramInPty::Environment environment = {}) {
    environment.drive_c = drive_.root().string();
    return std::make_unique<ProgramInPty>(environment);
  }

  static bool wait_for(ProgramInPty& program, std::string_view text) {
    return program.wait_until([text](const VtermScreen& screen) { return shows(screen, text); },
                              kLongWait);
  }

  // Ended by `signal_number`, with the terminal given back.
  static void expect_ended_by(ProgramInPty& program, int signal_number) {
    ASSERT_TRUE(program.wait_for_exit(kLongWait).has_value()) << program.screen().text();
    ASSERT_TRUE(WIFSIGNALED(program.wait_status())) << program.screen().text();
    EXPECT_EQ(WTERMSIG(program.wait_status()), signal_number);
    EXPECT_FALSE(raw(program.settings()));
    EXPECT_NE(program.output().rfind(kGivenBack), std::string::npos);
  }

  testing::TemporaryDrive drive_{testing::DriveLayout::kEmpty};
};

TEST_F(InterruptedRunTest, InATooSmallTerminalNoKeyIsTakenUntilItIsBigEnough) {
  ProgramInPty::Environment small;
  small.rows = 24;
  auto program = start(small);
  ASSERT_TRUE(wait_for(*program, kTooSmallNotice)) << program->screen().text();
  // Any key would answer the disclaimer, and Escape would end the run.
  program->type("q \r\x1b");
  ASSERT_TRUE(platform::terminal::eventually([&] { return program->unread_input() == 0; }));
  EXPECT_TRUE(program->running());

  program->resize(25, 80);
  ASSERT_TRUE(wait_for(*program, kDisclaimerQuestion)) << program->screen().text();
  EXPECT_FALSE(fs::exists(drive_.store())) << "nothing was answered";
  // Had the Escape been kept, the run would have ended at the disclaimer.
  program->type(" ");
  EXPECT_TRUE(wait_for(*program, "starting first setup")) << program->screen().text();
}

// Held or not, the run can always be ended from its own terminal.
TEST_F(InterruptedRunTest, CtrlCEndsARunHeldByATooSmallTerminal) {
  ProgramInPty::Environment small;
  small.columns = 79;
  auto program = start(small);
  ASSERT_TRUE(wait_for(*program, kTooSmallNotice)) << program->screen().text();
  program->type("\x03");
  expect_ended_by(*program, SIGINT);
  EXPECT_FALSE(fs::exists(drive_.store()));
}

TEST_F(InterruptedRunTest, CtrlCAtTheDisclaimerEndsTheProgramAndCreatesNothing) {
  auto program = start();
  ASSERT_TRUE(wait_for(*program, kDisclaimerQuestion)) << program->screen().text();
  program->type("\x03");
  expect_ended_by(*program, SIGINT);
  EXPECT_FALSE(fs::exists(drive_.store()));
}

TEST_F(InterruptedRunTest, CtrlCDuringAScanLeavesTheStoreAsAnErrorThereWould) {
  testing::start_program_on(drive_.root());
  const auto set_up = files_in(drive_.store());
  ASSERT_TRUE(set_up.contains("reg.txt"));

  auto program = start();
  // The Win.ini scan has compared its copy and paused.
  ASSERT_TRUE(wait_for(*program, kNoChanges)) << program->screen().text();
  program->type("\x03");
  expect_ended_by(*program, SIGINT);

  const auto left = files_in(drive_.store());
  for (const auto& [name, bytes] : set_up)
    EXPECT_EQ(left.at(name), bytes) << name << " is as the setup left it";
  EXPECT_TRUE(left.contains("win_ini.tmp"));
  EXPECT_TRUE(left.contains("w_inilog.tmp"));
  EXPECT_FALSE(holds_temporary_file(drive_.store()));
}

// A file-size limit stops a copy halfway: the signal it sends gives the terminal back and
// takes the half-written copy away.
TEST_F(InterruptedRunTest, AFileSizeLimitDuringACopyLeavesNoTemporaryFile) {
  constexpr long kLimit = 64 * 1024;
  testing::write_bytes(drive_.windows() / "WIN.INI", std::string(4 * kLimit, ';') + "\r\n");
  ProgramInPty::Environment limited;
  limited.file_size_limit = kLimit;
  auto program = start(limited);
  ASSERT_TRUE(wait_for(*program, kDisclaimerQuestion)) << program->screen().text();
  program->type(" ");
  expect_ended_by(*program, SIGXFSZ);
  EXPECT_TRUE(fs::exists(drive_.store("winsys.1st"))) << "the setup had begun";
  EXPECT_FALSE(fs::exists(drive_.store("win_ini.1st")));
  EXPECT_FALSE(holds_temporary_file(drive_.store()));
}

TEST_F(InterruptedRunTest, ASecondRunOnTheDriveIsRefusedUntilTheFirstHasEnded) {
  auto first = start();
  ASSERT_TRUE(wait_for(*first, kDisclaimerQuestion)) << first->screen().text();
  const auto windows_before = files_in(drive_.windows());

  auto second = start();
  EXPECT_EQ(second->wait_for_exit(kLongWait), 2);
  EXPECT_NE(second->output().find("another Ombrelix run is using drive C:"), std::string::npos)
      << second->output();
  EXPECT_EQ(second->output().find('\x1b'), std::string::npos) << "nothing is drawn";
  EXPECT_FALSE(raw(second->settings()));
  EXPECT_EQ(files_in(drive_.windows()), windows_before);
  EXPECT_FALSE(fs::exists(drive_.store()));

  // However the first run ends, its lock ends with it.
  first->signal(SIGKILL);
  ASSERT_TRUE(first->wait_for_exit(kLongWait).has_value());
  auto third = start();
  EXPECT_TRUE(wait_for(*third, kDisclaimerQuestion)) << third->screen().text();
}

}  // namespace
}  // namespace ombrelix::run
