// How signals end the program: each in a child process of its own, which the test signals and
// watches die.
#include "platform/termination.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/command/replacement_file.h"
#include "support/temp_folder.h"

namespace ombrelix::platform {
namespace {

namespace fs = std::filesystem;

// Where the child's terminal restorer reports that it ran.
int restorer_report_fd = -1;

// Takes no arguments, so the descriptor comes from the global above. It does nothing but write(),
// which is allowed inside a signal handler.
void report_restored() noexcept {
  const char restored = 'R';
  [[maybe_unused]] const ssize_t written = ::write(restorer_report_fd, &restored, 1);
}

// Reads one byte, waiting; nullopt at the end of the pipe.
std::optional<char> read_byte(int fd) {
  char byte = 0;
  for (;;) {
    const ssize_t count = ::read(fd, &byte, 1);
    if (count == 1)
      return byte;
    // A signal can interrupt the read before any byte has come; that is not the end of the pipe,
    // so the read starts again.
    if (count < 0 && errno == EINTR)
      continue;
    return std::nullopt;
  }
}

// Blocks until every writing end of the pipe is closed, so the tests call it once the child has
// ended. It returns just the bytes not yet taken by read_byte().
std::string read_rest(int fd) {
  std::string bytes;
  while (const auto byte = read_byte(fd))
    bytes += *byte;
  return bytes;
}

// A failed assertion here leaves this helper alone; the calling test carries on.
void send(int fd, char byte) {
  ASSERT_EQ(::write(fd, &byte, 1), 1);
}

// A child process with the ending handlers in place, talking to the test through two pipes:
// `report` (child to test; the restorer writes 'R' there) and `go` (test to child).
class Child {
 public:
  // Both pipes exist before the fork so that the two processes share them. Each side then closes
  // the ends it does not use: if the test kept its copy of the report pipe's writing end,
  // read_rest() would never see the end.
  explicit Child(const std::function<void(int report, int go)>& body) {
    EXPECT_EQ(::pipe(report_.data()), 0);
    EXPECT_EQ(::pipe(go_.data()), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report_[0]);
      ::close(go_[1]);
      // Whatever the test runner ignores, the child starts from the defaults.
      for (const int number : ending_signals())
        ::signal(number, SIG_DFL);
      // Set before the restorer is registered, so that a signal arriving early still reports into
      // the pipe and not to descriptor -1.
      restorer_report_fd = report_[1];
      install_ending_signal_handlers();
      set_terminal_restorer(report_restored);
      // When the body returns, the child leaves by _exit() with status 0, so it never runs on into
      // the test runner's code, and a test can tell this ending from death by a signal.
      body(report_[1], go_[0]);
      ::_exit(0);
    }
    ::close(report_[1]);
    ::close(go_[0]);
  }
  // A child that was not seen to end is killed with SIGKILL, which no handler can catch or hold
  // back, and is then reaped so that no zombie stays behind.
  ~Child() {
    if (!ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(report_[0]);
    ::close(go_[1]);
  }
  // A copy would kill the same process and close the same descriptors a second time.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int report() const { return report_[0]; }
  int go() const { return go_[1]; }
  void signal(int number) const { ::kill(pid_, number); }

  // The wait status once the child has ended; nullopt when it is still running at the deadline.
  std::optional<int> wait_for_end(std::chrono::seconds deadline = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    // With WNOHANG, 0 means that the child is still running. After a nullopt, ended_ stays false
    // and the destructor does the killing.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= end)
        return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child is reaped now and its number may go to another process, so the destructor must no
    // longer signal it.
    ended_ = true;
    return status;
  }

 private:
  std::array<int, 2> report_{};
  std::array<int, 2> go_{};
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Names that start with a dot are included, which matters because the temporary files have such
// names.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

std::string signal_name(int number) {
  // Real-time signals have no abbreviation and give null here. SIGTERM becomes "TERM" and SIGRTMIN
  // + 3 becomes "RTMIN3", without a plus sign because test names may not hold one.
  if (const char* name = ::sigabbrev_np(number))
    return name;
  if (number >= SIGRTMIN && number <= SIGRTMAX)
    return "RTMIN" + std::to_string(number - SIGRTMIN);
  return "signal" + std::to_string(number);
}

class EndingSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, GivesTheTerminalBackRemovesTheTemporaryFileAndDiesOfTheSignal) {
  const TempFolder folder;
  Child child([&folder](int report, int) {
    command::ReplacementFile half_written(folder / "win.dir");
    half_written.write("Volume in drive C has no label");
    const char ready = 'Y';
    // Sent after the write, so the test cannot signal the child before the temporary file exists.
    [[maybe_unused]] const ssize_t written = ::write(report, &ready, 1);
    for (;;)
      ::pause();
  });
  ASSERT_EQ(read_byte(child.report()), 'Y');
  ASSERT_EQ(names_in(folder.path()).size(), 1u) << "the temporary file is there";

  child.signal(GetParam());
  const auto status = child.wait_for_end();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), GetParam());
  // The 'Y' was read earlier, so a lone 'R' means that the restorer ran exactly once.
  EXPECT_EQ(read_rest(child.report()), "R");
  EXPECT_TRUE(names_in(folder.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(EverySignal, EndingSignalTest, ::testing::ValuesIn([] {
                           // The cases come from ending_signals() itself, so a signal added there
                           // is tested without a change here.
                           const auto all = ending_signals();
                           return std::vector<int>(all.begin(), all.end());
                         }()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return signal_name(info.param);
                         });

struct HoldCase {
  int signal_number;
  bool waits;
};

class TerminationHoldTest : public ::testing::TestWithParam<HoldCase> {};

// A request to end waits for the held step, which then ends the program; any other ending
// signal ends it at once.
TEST_P(TerminationHoldTest, ARequestWaitsForTheHeldStepAndOtherSignalsDoNot) {
  const HoldCase held = GetParam();
  Child child([](int report, int go) {
    {
      const TerminationHold hold;
      const char ready = 'Y';
      [[maybe_unused]] ssize_t written = ::write(report, &ready, 1);
      // The child blocks here inside the hold, which gives the test time to signal it in the
      // middle of the step.
      read_byte(go);
      const char step_done = 'S';
      written = ::write(report, &step_done, 1);
    }
    // Reached only if the process outlives the end of the hold, so an 'E' in the report would mean
    // that the request was lost.
    const char went_on = 'E';
    [[maybe_unused]] const ssize_t written = ::write(report, &went_on, 1);
  });
  ASSERT_EQ(read_byte(child.report()), 'Y');
  child.signal(held.signal_number);
  // The signal goes out before this byte, so the step cannot finish first. The other signals get
  // no byte: the child has to die while still blocked, and writing to a pipe whose reader is gone
  // would raise SIGPIPE in the test.
  if (held.waits)
    send(child.go(), 'g');
  const auto status = child.wait_for_end();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), held.signal_number);
  // The step ran to its end before the terminal was given back, and nothing ran after it.
  EXPECT_EQ(read_rest(child.report()), held.waits ? "SR" : "R");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationHoldTest,
                         ::testing::Values(HoldCase{SIGINT, true}, HoldCase{SIGTERM, true},
                                           HoldCase{SIGHUP, true}, HoldCase{SIGQUIT, false},
                                           HoldCase{SIGUSR1, false}, HoldCase{SIGXFSZ, false}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) {
                           return signal_name(info.param.signal_number) +
                                  (info.param.waits ? "Waits" : "EndsAtOnce");
                         });

TEST(TerminationHoldTest, HoldsNestAndOnlyTheLastOneEndingLetsTheRequestThrough) {
  Child child([](int report, int go) {
    {
      const TerminationHold outer;
      {
        const TerminationHold inner;
        const char ready = 'Y';
        [[maybe_unused]] const ssize_t written = ::write(report, &ready, 1);
        read_byte(go);
      }
      // Written with the request already waiting and the inner hold gone, so an 'I' shows that the
      // outer hold still keeps the program running.
      const char inner_done = 'I';
      [[maybe_unused]] const ssize_t written = ::write(report, &inner_done, 1);
    }
    const char went_on = 'E';
    [[maybe_unused]] const ssize_t written = ::write(report, &went_on, 1);
  });
  ASSERT_EQ(read_byte(child.report()), 'Y');
  child.signal(SIGTERM);
  send(child.go(), 'g');
  const auto status = child.wait_for_end();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(read_rest(child.report()), "IR");
}

// A process that has ended, for names of files it could have left.
pid_t ended_process() {
  // Waiting for the child also reaps it; as a zombie it would still hold its number and count as
  // an existing process.
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(LeftoverTemporaryFilesTest, OnlyOurNamesOfEndedProcessesAreRemoved) {
  const TempFolder folder;
  const std::string ended = std::to_string(ended_process());
  // The parent of the test process serves as a process that is running but is not this one.
  const std::string running = std::to_string(::getppid());
  const std::string ours = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".ombrelix-" + ended + "-12", true},
      {".ombrelix-" + ours + "-7", true},  // an earlier process that had our number
      {".ombrelix-" + running + "-5", false},
      {".ombrelix-" + ended, false},
      {".ombrelix-" + ended + "-", false},
      {".ombrelix-" + ended + "-12.tmp", false},
      {".ombrelix-x" + ended + "-12", false},
      {"ombrelix-" + ended + "-12", false},
      {".Ombrelix-" + ended + "-12", false},
      {"win.dir", false},
  };
  for (const Case& each : cases)
    folder.write(each.name, "left");
  // The name fits the pattern of an ended process, but it belongs to a folder, and only files are
  // to be removed.
  fs::create_directory(folder / (".ombrelix-" + ended + "-3"));

  command::remove_leftover_temporary_files(folder.path());

  for (const Case& each : cases)
    EXPECT_EQ(!fs::exists(folder / each.name), each.removed) << each.name;
  EXPECT_TRUE(fs::is_directory(folder / (".ombrelix-" + ended + "-3")));
}

TEST(LeftoverTemporaryFilesTest, AMissingFolderIsLeftAlone) {
  const TempFolder folder;
  // The call must neither throw for a folder that does not exist nor create it.
  command::remove_leftover_temporary_files(folder / "ombrelix");
  EXPECT_FALSE(fs::exists(folder / "ombrelix"));
}

}  // namespace
}  // namespace ombrelix::platform
