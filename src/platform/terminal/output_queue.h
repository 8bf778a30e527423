#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace ombrelix::platform::terminal {

// Bytes on their way to a terminal opened without blocking: the program hands them over and
// goes on, and they are written as fast as the terminal takes them. A terminal that cannot
// keep up therefore never holds the program back; the backlog tells the caller to skip
// frames until it has drained.
class OutputQueue {
 public:
  explicit OutputQueue(int fd) : fd_(fd) {}

  int fd() const { return fd_; }
  bool empty() const { return sent_ == queued_.size(); }
  void append(std::string_view bytes) { queued_ += bytes; }
  // Writes what the terminal takes now, without waiting.
  void write_available();
  // Waits at most `limit` for the whole backlog to be written; true when it was.
  bool drain(std::chrono::milliseconds limit);

 private:
  int fd_;
  std::string queued_;
  std::size_t sent_ = 0;
};

}  // namespace ombrelix::platform::terminal
