#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace ombrelix::platform::terminal {

// A pseudo-terminal in the test process: the device under test gets the terminal side, the
// test types on and reads from the other side as a terminal emulator would.
class PtyPair {
 public:
  explicit PtyPair(int rows = 25, int columns = 80);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int terminal_fd() const { return terminal_; }
  void type(std::string_view bytes) const;
  // Everything the program has written so far, without waiting.
  std::string read_available() const;
  void resize(int rows, int columns) const;
  // Closes the emulator's side, as a terminal window that is closed or a connection that
  // drops: the terminal side stays open, hung up.
  void hang_up();

 private:
  int controller_ = -1;
  int terminal_ = -1;
};

// Calls `step` until `done` holds or the deadline passes; the result of `done` at the end.
bool eventually(
    const std::function<bool()>& done, const std::function<void()>& step = [] {},
    std::chrono::milliseconds deadline = std::chrono::seconds(10));

}  // namespace ombrelix::platform::terminal
