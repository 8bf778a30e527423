#pragma once

#include "platform/terminal/renderer.h"

namespace ombrelix::platform::terminal {

// The terminal taken over for one run: raw keyboard (no echo, no line editing, Ctrl-S and
// Ctrl-Z arriving as keys, Enter as 13; Ctrl-C and a break send SIGINT), autowrap off, and
// handlers on every signal that can end or stop the program (platform/termination) so that
// the terminal is always given back: modes and colours reset, autowrap and cursor on, the
// cursor below the screen, the saved settings restored. Keys typed before the start stay
// queued: the settings change never flushes input.
//
// One session at a time; the signal handlers reach it through process-wide state.
class TerminalSession {
 public:
  TerminalSession(int input_fd, int output_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Gives the terminal back; the second call does nothing.
  void restore();
  // The terminal's size now (0 x 0 when it cannot tell).
  TerminalSize size() const;
  // True once after the window changed size.
  bool take_resized();
  // True once after the program was stopped and continued: the terminal's modes and screen
  // may have been changed meanwhile.
  bool take_continued();
};

// Gives the terminal of the open session back, if there is one. Safe in a signal handler,
// an exit handler and a terminate handler.
void restore_terminal_now() noexcept;

}  // namespace ombrelix::platform::terminal
