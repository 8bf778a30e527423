#include "crash_sweep/typing_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>
#include <utmp.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace ombrelix::tools::crash_sweep {

TypingTerminal::TypingTerminal(std::chrono::milliseconds key_interval)
    : key_interval_(key_interval), next_key_(Clock::now() + key_interval) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&controller_, &terminal_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  ::fcntl(controller_, F_SETFL, ::fcntl(controller_, F_GETFL) | O_NONBLOCK);
  ::fcntl(controller_, F_SETFD, FD_CLOEXEC);
}

TypingTerminal::~TypingTerminal() {
  if (controller_ >= 0)
    ::close(controller_);
  if (terminal_ >= 0)
    ::close(terminal_);
}

void TypingTerminal::become_childs_terminal() const {
  if (::login_tty(terminal_) != 0)
    ::_exit(127);
  // What the program's own terminal tests run it with.
  ::setenv("TERM", "xterm-256color", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
}

void TypingTerminal::leave_to_child() {
  ::close(terminal_);
  terminal_ = -1;
}

void TypingTerminal::serve() {
  if (controller_ < 0)
    return;
  std::array<char, 4096> thrown_away{};
  for (;;) {
    const ssize_t count = ::read(controller_, thrown_away.data(), thrown_away.size());
    if (count > 0)
      continue;
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
      break;
    // EIO: the program and all it started have closed the terminal.
    ::close(controller_);
    controller_ = -1;
    return;
  }
  if (Clock::now() >= next_key_) {
    // A key the program has not read yet stays in the terminal's buffer; one that does not
    // fit is dropped, as a terminal would.
    [[maybe_unused]] const ssize_t typed = ::write(controller_, " ", 1);
    next_key_ = Clock::now() + key_interval_;
  }
}

}  // namespace ombrelix::tools::crash_sweep
