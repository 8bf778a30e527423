/*
 * Opens a pseudo-terminal pair with a given window size and drives it from the controller's end,
 * which never blocks. Bytes typed there become input on the terminal side, and what the program
 * writes there is drained in chunks. Since output may come late, a test repeats its reads through
 * the polling helper until a condition holds.
 */
#include "support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace ombrelix::platform::terminal {

PtyPair::PtyPair(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::openpty(&controller_, &terminal_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::fcntl(controller_, F_SETFL, ::fcntl(controller_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
  ::close(terminal_);
  ::close(controller_);
}

// A write may take only part of the bytes, so the rest is offered again; a full buffer fails at
// once instead of waiting.
void PtyPair::type(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t written = ::write(controller_, bytes.data(), bytes.size());
    if (written <= 0)
      throw std::runtime_error("typing on the pseudo-terminal failed");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string PtyPair::read_available() const {
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t count = ::read(controller_, chunk.data(), chunk.size());
    // With the controller non-blocking, an empty buffer ends the loop as an error result, just as
    // a hang-up does.
    if (count <= 0)
      break;
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
  }
  return bytes;
}

void PtyPair::resize(int rows, int columns) const {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(controller_, TIOCSWINSZ, &size);
}

void PtyPair::hang_up() {
  ::close(controller_);
  controller_ = -1;
}

bool eventually(const std::function<bool()>& done, const std::function<void()>& step,
                std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  // The condition is tested before the clock, so even a zero deadline checks it once.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    step();
    ::poll(nullptr, 0, 5);
  }
  return true;
}

}  // namespace ombrelix::platform::terminal
