#include "platform/terminal/output_queue.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/write_all.h"

namespace ombrelix::platform::terminal {
namespace {

// Compacting the buffer only now and then keeps appends and partial writes cheap.
constexpr std::size_t kCompactThreshold = 64 * 1024;

}  // namespace

void OutputQueue::write_available() {
  if (!empty()) {
    const WriteOutcome outcome = write_all(fd_, std::string_view(queued_).substr(sent_));
    sent_ += outcome.written;
    // The terminal is gone (hang-up, closed): nothing queued can reach it any more.
    if (outcome.error != 0 && outcome.error != EAGAIN && outcome.error != EWOULDBLOCK)
      sent_ = queued_.size();
  }
  if (empty()) {
    queued_.clear();
    sent_ = 0;
  } else if (sent_ >= kCompactThreshold) {
    queued_.erase(0, sent_);
    sent_ = 0;
  }
}

bool OutputQueue::drain(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  write_available();
  while (!empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
      return false;
    pollfd writable{fd_, POLLOUT, 0};
    ::poll(&writable, 1, static_cast<int>(left.count()));
    write_available();
  }
  return true;
}

}  // namespace ombrelix::platform::terminal
