/*
 * Starts the built program in a child process on a pseudo-terminal and plays the terminal's other
 * side. What the program writes is read without blocking, kept raw in output_ and fed to the
 * emulated screen_; the waiting methods alternate such reads with short polls. running() collects
 * the ended child once and records it in ended_, which the destructor relies on.
 */
#include "support/program_in_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace ombrelix::platform::terminal {

std::string program_path() {
  return OMBRELIX_BINARY_DIR "/ombrelix";
}

ProgramInPty::ProgramInPty(const Environment& environment)
    : screen_(environment.rows, environment.columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(environment.rows);
  size.ws_col = static_cast<unsigned short>(environment.columns);
  child_ = ::forkpty(&controller_, nullptr, nullptr, &size);
  if (child_ < 0)
    throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    if (environment.term) {
      ::setenv("TERM", environment.term->c_str(), 1);
    } else {
      ::unsetenv("TERM");
    }
    ::setenv("LC_ALL", environment.locale.c_str(), 1);
    // A program ended by a signal on purpose then leaves no core file behind.
    const rlimit no_core_files{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core_files);
    if (environment.file_size_limit > 0) {
      const auto limit = static_cast<rlim_t>(environment.file_size_limit);
      // The hard limit is lowered too, so an unprivileged program cannot raise it again.
      const rlimit file_size{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &file_size);
    }
    if (environment.drive_c.empty()) {
      ::unsetenv("OMBRELIX_DRIVE_C");
    } else {
      ::setenv("OMBRELIX_DRIVE_C", environment.drive_c.c_str(), 1);
    }
    // execl returns only on failure; _exit then ends the child without running the exit handlers
    // copied from the test, and wait_for_exit reports 127.
    const std::string path = program_path();
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::fcntl(controller_, F_SETFL, ::fcntl(controller_, F_GETFL) | O_NONBLOCK);
}

ProgramInPty::~ProgramInPty() {
  // Once the child has been waited for, its process number may belong to another process, so it
  // must not be signalled.
  if (!ended_) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  ::close(controller_);
}

void ProgramInPty::type(const std::string& bytes) const {
  if (::write(controller_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("typing into the program's terminal failed");
  }
}

void ProgramInPty::signal(int signal_number) const {
  ::kill(child_, signal_number);
}

void ProgramInPty::stop() {
  ::kill(child_, SIGSTOP);
  // WUNTRACED lets waitpid return when the child stops; without it the call would last until the
  // program ended.
  int status = 0;
  ::waitpid(child_, &status, WUNTRACED);
}

void ProgramInPty::read_output() {
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t count = ::read(controller_, chunk.data(), chunk.size());
    // Nothing to read at the moment, end of file and the error Linux gives once the program's side
    // is closed all end the loop alike.
    if (count <= 0)
      return;
    const std::string_view bytes(chunk.data(), static_cast<std::size_t>(count));
    output_ += bytes;
    screen_.feed(bytes);
  }
}

bool ProgramInPty::wait_until(const std::function<bool(const VtermScreen&)>& shown,
                              std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    read_output();
    if (shown(screen_))
      return true;
    if (std::chrono::steady_clock::now() >= end)
      return false;
    pollfd readable{controller_, POLLIN, 0};
    ::poll(&readable, 1, 20);
  }
}

std::optional<int> ProgramInPty::wait_for_exit(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (running()) {
    // Reading goes on during the wait: a program blocked on a full terminal buffer would never get
    // to its end.
    read_output();
    // The program is still running after this return; the destructor kills it.
    if (std::chrono::steady_clock::now() >= end)
      return std::nullopt;
    pollfd readable{controller_, POLLIN, 0};
    ::poll(&readable, 1, 20);
  }
  // Picks up what was written between the last read and the exit.
  read_output();
  if (!WIFEXITED(wait_status_))
    return -1;
  return WEXITSTATUS(wait_status_);
}

void ProgramInPty::set_settings(const termios& settings) const {
  ::tcsetattr(controller_, TCSANOW, &settings);
}

void ProgramInPty::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The emulator changes size first, because the ioctl signals the program, whose repaint must
  // meet a screen of the new size.
  screen_.resize(rows, columns);
  ::ioctl(controller_, TIOCSWINSZ, &size);
}

int ProgramInPty::unread_input() const {
  // The program's side of the terminal holds what it has not read yet.
  const int terminal = ::open(::ptsname(controller_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0)
    return 0;
  int count = 0;
  ::ioctl(terminal, FIONREAD, &count);
  ::close(terminal);
  return count;
}

bool ProgramInPty::running() {
  // WNOHANG returns at once while the program runs. wait_status_ is filled when the child is
  // collected, which can happen only once.
  if (!ended_ && ::waitpid(child_, &wait_status_, WNOHANG) == child_)
    ended_ = true;
  return !ended_;
}

termios ProgramInPty::settings() const {
  termios now{};
  ::tcgetattr(controller_, &now);
  return now;
}

}  // namespace ombrelix::platform::terminal
