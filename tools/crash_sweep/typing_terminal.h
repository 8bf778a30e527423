#pragma once

#include <chrono>

namespace ombrelix::tools::crash_sweep {

// An 80 x 25 pseudo-terminal for a program run as a user at a terminal would run it: what the
// program writes is read and thrown away, so that it never waits on a full terminal, and a
// space is typed at a steady pace, so that it never waits on a key.
class TypingTerminal {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TypingTerminal(std::chrono::milliseconds key_interval);
  ~TypingTerminal();
  TypingTerminal(const TypingTerminal&) = delete;
  TypingTerminal& operator=(const TypingTerminal&) = delete;

  // In the child before exec: the terminal becomes its controlling terminal and its standard
  // input, output and error.
  void become_childs_terminal() const;
  // In the parent once the child is started: closes the parent's copy of the terminal side.
  void leave_to_child();

  // The descriptor to poll for the program's output; -1 once the program has let go of the
  // terminal.
  int output_fd() const { return controller_; }
  // Reads what is there to read, and types the key that is due.
  void serve();
  Clock::time_point next_key() const { return next_key_; }

 private:
  int controller_ = -1;
  int terminal_ = -1;
  std::chrono::milliseconds key_interval_;
  Clock::time_point next_key_;
};

}  // namespace ombrelix::tools::crash_sweep
