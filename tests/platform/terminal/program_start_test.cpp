// The program's start and end as a user's terminal sees them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "support/program_in_pty.h"
#include "support/temp_folder.h"

extern char** environ;

namespace ombrelix::platform::terminal {
namespace {

struct Finished {
  int status = -1;
  std::string standard_error;
};

std::string read_all(int fd) {
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (ssize_t count; (count = ::read(fd, chunk.data(), chunk.size())) > 0;) {
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
  return bytes;
}

// Runs the program with standard input from /dev/null and output into pipes: no terminal.
Finished run_without_terminal() {
  std::array<int, 2> output{};
  std::array<int, 2> errors{};
  EXPECT_EQ(::pipe(output.data()), 0);
  EXPECT_EQ(::pipe(errors.data()), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  const std::string path = program_path();
  char* arguments[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t child = -1;
  EXPECT_EQ(::posix_spawn(&child, path.c_str(), &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  ::close(errors[1]);
  Finished finished;
  const std::string standard_output = read_all(output[0]);
  finished.standard_error = read_all(errors[0]);
  ::close(output[0]);
  ::close(errors[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  finished.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  EXPECT_EQ(standard_output, "") << "nothing is drawn";
  return finished;
}

// A drive C: with a Windows folder and its two settings files.
class DriveFolder {
 public:
  DriveFolder() {
    std::filesystem::create_directories(folder_ / "windows" / "system");
    folder_.write("windows/win.ini", "[windows]\r\nload=\r\n");
    folder_.write("windows/system.ini", "[boot]\r\nshell=Explorer.exe\r\n");
  }
  std::string path() const { return folder_.path().string(); }

 private:
  TempFolder folder_;
};

bool raw(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

TEST(ProgramStartTest, WithoutATerminalItSaysSoAndEndsWithStatus2) {
  const Finished finished = run_without_terminal();
  EXPECT_EQ(finished.status, 2);
  EXPECT_NE(finished.standard_error.find("terminal"), std::string::npos) << finished.standard_error;
}

TEST(ProgramStartTest, WithoutAWindowsFolderItNamesTheVariableAndDrawsNothing) {
  const TempFolder empty;
  ProgramInPty program({empty.path().string()});
  EXPECT_EQ(program.wait_for_exit(), 2);
  EXPECT_NE(program.output().find("OMBRELIX_DRIVE_C"), std::string::npos) << program.output();
  EXPECT_EQ(program.output().find('\x1b'), std::string::npos) << "nothing is drawn";
  EXPECT_FALSE(raw(program.settings()));
}

// A terminal that cannot move its cursor would show the screen as a scroll of sequences:
// the program says what it needs instead and leaves the terminal as it found it.
TEST(ProgramStartTest, ATerminalThatCannotMoveTheCursorIsRefusedUntouched) {
  const DriveFolder drive;
  for (const std::optional<std::string>& term :
       {std::optional<std::string>("dumb"), std::optional<std::string>(""),
        std::optional<std::string>()}) {
    ProgramInPty::Environment environment{drive.path()};
    environment.term = term;
    ProgramInPty program(environment);
    const std::string named = term ? term->empty() ? "TERM empty" : "TERM=" + *term : "TERM unset";
    EXPECT_EQ(program.wait_for_exit(), 2) << named;
    EXPECT_EQ(program.output(),
              "ombrelix: the screen needs a terminal that can move the cursor, not " + named +
                  "; ombrelix --batch works anywhere\r\n");
    EXPECT_FALSE(raw(program.settings())) << named;
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(drive.path()) / "windows" / "ombrelix"));
  }
}

bool shows(const VtermScreen& screen, std::string_view text) {
  return screen.text().find(text) != std::string::npos;
}

constexpr std::string_view kDisclaimerQuestion = "PRESS ESCAPE TO QUIT";

// A repaint of the whole screen starts by clearing it; nothing else clears the terminal.
constexpr std::string_view kFullRepaint = "\x1b[H\x1b[2J";

bool anything_drawn(const VtermScreen& screen) {
  return screen.text().find_first_not_of(" \n") != std::string::npos;
}

// First runs: the program draws its title screen, pauses, and waits at its disclaimer; the
// tests interrupt, stop, resize or end it there.
class FirstRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = start();
    ASSERT_TRUE(program_->running()) << program_->screen().text();
  }

  // A fresh first run that has drawn something and is still running (or has ended).
  std::unique_ptr<ProgramInPty> start(const std::string& locale = "C.UTF-8") {
    auto program = std::make_unique<ProgramInPty>(ProgramInPty::Environment{drive_.path(), locale});
    const bool drawn = program->wait_until([&program](const VtermScreen& screen) {
      return anything_drawn(screen) || !program->running();
    });
    EXPECT_TRUE(drawn) << program->screen().text();
    return program;
  }

  bool wait_for_disclaimer() {
    return program_->wait_until(
        [](const VtermScreen& screen) { return shows(screen, kDisclaimerQuestion); },
        std::chrono::seconds(30));
  }

  DriveFolder drive_;
  std::unique_ptr<ProgramInPty> program_;
};

TEST_F(FirstRunTest, EscapeAtTheDisclaimerEndsWithStatus0AndLeavesTheScreenAndTheTerminal) {
  ASSERT_TRUE(wait_for_disclaimer()) << program_->screen().text();
  const std::string disclaimer_row = program_->screen().row_text(19);
  program_->type("\x1b");
  ASSERT_EQ(program_->wait_for_exit(), 0) << program_->screen().text();
  EXPECT_FALSE(raw(program_->settings()));
  EXPECT_EQ(program_->output().find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
  EXPECT_TRUE(program_->screen().cursor_visible());
  // The cursor waits on row 25, which the program never draws on; nothing scrolls, so the
  // final screen stays exactly as the run left it.
  EXPECT_NE(program_->output().rfind("\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H"), std::string::npos);
  EXPECT_EQ(program_->screen().row_text(19), disclaimer_row) << program_->screen().text();
  EXPECT_EQ(program_->screen().cursor_row(), 25);
  EXPECT_EQ(program_->screen().cursor_column(), 1);
}

TEST_F(FirstRunTest, SignalsThatEndTheProgramGiveTheTerminalBackFirst) {
  const int signals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGSEGV, SIGABRT,  SIGBUS,
                         SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,    SIGXFSZ, SIGXCPU,  SIGUSR1,
                         SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX};
  for (const int signal_number : signals) {
    auto program = signal_number == SIGTERM ? std::move(program_) : start();
    ASSERT_TRUE(raw(program->settings())) << signal_number;
    program->signal(signal_number);
    ASSERT_TRUE(program->wait_for_exit().has_value()) << signal_number;
    EXPECT_TRUE(WIFSIGNALED(program->wait_status())) << signal_number;
    EXPECT_EQ(WTERMSIG(program->wait_status()), signal_number);
    EXPECT_FALSE(raw(program->settings())) << signal_number;
    EXPECT_NE(program->output().rfind("\x1b[0m\x1b[?7h\x1b[?25h"), std::string::npos)
        << signal_number;
  }
}

TEST_F(FirstRunTest, AfterAStopTheTerminalIsTakenBackAndTheScreenRepainted) {
  const termios raw_settings = program_->settings();
  program_->stop();
  // Meanwhile a shell puts the terminal back into line mode and writes over the screen.
  termios cooked = raw_settings;
  cooked.c_lflag |= ICANON | ECHO;
  program_->set_settings(cooked);
  program_->blank_emulator();
  const std::size_t before = program_->output().size();
  program_->signal(SIGCONT);
  // Frames sent before the signal may still be on their way, so wait for the repaint itself.
  ASSERT_TRUE(program_->wait_until([&](const VtermScreen& screen) {
    return program_->output().find(kFullRepaint, before) != std::string::npos &&
           anything_drawn(screen);
  })) << program_->screen().text();
  EXPECT_TRUE(raw(program_->settings()));
}

TEST_F(FirstRunTest, AStopRequestThatCannotStopTheProgramLeavesItRunningWithItsTerminal) {
  // The program leads its own session here, so the stop signal is refused by the system.
  program_->blank_emulator();
  const std::size_t before = program_->output().size();
  program_->signal(SIGTSTP);
  // Frames sent before the signal may still be on their way, so wait for the repaint itself.
  ASSERT_TRUE(program_->wait_until([&](const VtermScreen& screen) {
    return program_->output().find(kFullRepaint, before) != std::string::npos &&
           anything_drawn(screen);
  })) << program_->screen().text();
  EXPECT_TRUE(program_->running());
  EXPECT_TRUE(raw(program_->settings()));
}

TEST_F(FirstRunTest, ATooSmallWindowShowsANoticeUntilItIsBigEnoughAgain) {
  program_->resize(24, 80);
  ASSERT_TRUE(program_->wait_until([](const VtermScreen& screen) {
    return shows(screen, "Ombrelix needs a terminal of at least 80 x 25; this one is 80 x 24");
  })) << program_->screen().text();
  program_->resize(25, 80);
  ASSERT_TRUE(program_->wait_until([](const VtermScreen& screen) {
    return !shows(screen, "Ombrelix needs") && anything_drawn(screen);
  })) << program_->screen().text();
}

TEST_F(FirstRunTest, WithoutAUtf8LocaleOnlyAsciiIsSent) {
  program_.reset();
  auto program = start("C");
  ASSERT_TRUE(anything_drawn(program->screen())) << program->screen().text();
  for (const char byte : program->output()) {
    ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << program->screen().text();
  }
}

}  // namespace
}  // namespace ombrelix::platform::terminal
