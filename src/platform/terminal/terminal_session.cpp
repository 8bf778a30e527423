#include "platform/terminal/terminal_session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform/terminal/sequences.h"
#include "platform/termination.h"
#include "platform/write_all.h"

namespace ombrelix::platform::terminal {
namespace {

// Giving back leaves the cursor on row 25, emptied in the terminal's own colours: the shell
// prompt lands there and the final screen on rows 1-24 stays whole, even in a terminal of
// exactly 25 rows, where a line feed would scroll its top row away.
constexpr int kLeaveWriteAttempts = 20;
constexpr int kLeaveWriteWaitMs = 50;

// Ctrl-C, the DOS key to stop a program, is the terminal's interrupt character: the terminal
// sends SIGINT for it at once, whatever the program is doing, as it does for a break.
constexpr cc_t kInterruptCharacter = 3;

// What the handlers need, kept where they can reach it without locks or allocation.
struct SessionState {
  int input_fd = -1;
  int output_fd = -1;
  termios saved{};
  termios raw{};
  // Lock-free atomics, which a handler may use: a flag set by a signal between a look at it
  // and its reset is not lost, whichever thread the signal interrupts.
  std::atomic<int> open = 0;
  std::atomic<int> raw_applied = 0;
  std::atomic<int> resized = 0;
  std::atomic<int> continued = 0;
};
static_assert(std::atomic<int>::is_always_lock_free);
SessionState state;

struct sigaction previous_stop;
struct sigaction previous_continue;
struct sigaction previous_resize;

// Writes all of `bytes` with async-signal-safe calls only, waiting a little when the
// terminal is busy, but never for long: a stuck terminal must not keep the program alive.
void write_fully(int fd, const char* bytes, std::size_t length) {
  std::string_view rest(bytes, length);
  for (int attempts = 0; !rest.empty() && attempts < kLeaveWriteAttempts; ++attempts) {
    const WriteOutcome outcome = write_all(fd, rest);
    rest.remove_prefix(outcome.written);
    if (outcome.error != EAGAIN && outcome.error != EWOULDBLOCK)
      return;
    pollfd writable{fd, POLLOUT, 0};
    ::poll(&writable, 1, kLeaveWriteWaitMs);
  }
}

void leave_raw_mode() {
  if (state.raw_applied.exchange(0) == 0)
    return;
  write_fully(state.output_fd, kGiveBack.data(), kGiveBack.size());
  ::tcsetattr(state.input_fd, TCSANOW, &state.saved);
}

void enter_raw_mode() {
  ::tcsetattr(state.input_fd, TCSANOW, &state.raw);
  write_fully(state.output_fd, kAutowrapOff.data(), kAutowrapOff.size());
  state.raw_applied = 1;
}

void on_stop_signal(int) {
  const int saved_errno = errno;
  leave_raw_mode();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Here again after SIGCONT, or at once when the stop was refused (an orphaned process
  // group is not stopped by the terminal's stop signals): take the terminal back either way.
  if (state.open) {
    enter_raw_mode();
    state.continued = 1;
  }
  struct sigaction again {};
  again.sa_handler = on_stop_signal;
  sigemptyset(&again.sa_mask);
  ::sigaction(SIGTSTP, &again, nullptr);
  errno = saved_errno;
}

void on_continue_signal(int) {
  const int saved_errno = errno;
  if (state.open) {
    enter_raw_mode();
    state.continued = 1;
  }
  errno = saved_errno;
}

void on_resize_signal(int) {
  state.resized = 1;
}

void install(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, previous);
}

// Only Ctrl-C and a break signal anything; Ctrl-\ and Ctrl-Z are keys like the others, and
// the interrupt flushes nothing, so the frame on its way to the terminal is not cut.
termios raw_settings(const termios& saved) {
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | IGNBRK);
  raw.c_iflag |= BRKINT;
  raw.c_cc[VINTR] = kInterruptCharacter;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd) {
  state.input_fd = input_fd;
  state.output_fd = output_fd;
  ::tcgetattr(input_fd, &state.saved);
  state.raw = raw_settings(state.saved);
  state.resized = 0;
  state.continued = 0;
  platform::install_ending_signal_handlers();
  platform::set_terminal_restorer(restore_terminal_now);
  install(SIGTSTP, on_stop_signal, &previous_stop);
  install(SIGCONT, on_continue_signal, &previous_continue);
  install(SIGWINCH, on_resize_signal, &previous_resize);
  state.open = 1;
  enter_raw_mode();
}

TerminalSession::~TerminalSession() {
  restore();
}

void TerminalSession::restore() {
  if (!state.open)
    return;
  leave_raw_mode();
  state.open = 0;
  ::sigaction(SIGTSTP, &previous_stop, nullptr);
  ::sigaction(SIGCONT, &previous_continue, nullptr);
  ::sigaction(SIGWINCH, &previous_resize, nullptr);
}

TerminalSize TerminalSession::size() const {
  winsize window{};
  if (::ioctl(state.output_fd, TIOCGWINSZ, &window) != 0)
    return TerminalSize{0, 0};
  return TerminalSize{window.ws_row, window.ws_col};
}

bool TerminalSession::take_resized() {
  return state.resized.exchange(0) != 0;
}

bool TerminalSession::take_continued() {
  return state.continued.exchange(0) != 0;
}

void restore_terminal_now() noexcept {
  leave_raw_mode();
  state.open = 0;
}

}  // namespace ombrelix::platform::terminal
