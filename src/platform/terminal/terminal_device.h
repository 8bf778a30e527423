#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/device.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/output_queue.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_session.h"
#include "platform/unique_fd.h"

namespace ombrelix::platform::terminal {

// The device of a real user: the screen model is shown on the terminal, key presses fill the
// keyboard queue, the clock is the local time.
//
// Frames are paced: drawing primitives may present as often as they like, but the terminal
// gets at most one frame per interval, and none while it has not taken the last one; what a
// skipped frame changed goes with the next. Before every wait the latest frame is sent and
// given a bounded time to reach the terminal.
//
// A run that cannot be seen does not go on: while the terminal is smaller than the screen,
// every primitive that reaches the device waits, showing a notice instead of the screen, and
// keys typed meanwhile are dropped, so nothing is answered unseen; pauses do not run out
// meanwhile. Steps that hold termination requests are not held: they ask nothing, and holding
// them would leave Ctrl-C without effect until the terminal grows.
class TerminalDevice : public Device {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kFrameInterval{16};
  // How long a wait lets a slow terminal catch up before it goes on regardless.
  static constexpr std::chrono::milliseconds kUrgentDrainLimit{250};
  static constexpr std::chrono::milliseconds kFinalDrainLimit{2000};
  // How often a present that is not urgent looks whether a frame is due or the terminal takes
  // more of the backlog.
  static constexpr std::chrono::milliseconds kLookInterval{2};
  // How long idle lets time pass when no key is waiting.
  static constexpr std::chrono::milliseconds kIdleWait{5};
  // Longest single sleep of a wait, so a signal that lands just before it is noticed soon.
  static constexpr std::chrono::milliseconds kWaitSlice{100};

  // Takes over the terminal on `input_fd`; output goes to `output_fd`'s terminal, opened
  // again without blocking.
  TerminalDevice(int input_fd, int output_fd, GlyphSet glyphs);
  // On the program's standard input and output.
  explicit TerminalDevice(GlyphSet glyphs);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void present(const ScreenModel& screen, bool urgent) override;
  std::optional<Key> take_key() override;
  void idle() override;
  void wait_for_key() override;
  void pause(int seconds) override;
  LocalTime now() override;
  void bell() override;

  // Shows the last presented screen for good, puts the cursor below it and gives the
  // terminal back. The destructor gives it back too, without drawing again.
  void finish();

 private:
  // Reads what the terminal sent; `keep`: the keys go into the queue, else they are dropped.
  // False when nothing came.
  bool read_input(bool keep = true);
  void queue_keys(const std::vector<Key>& keys);
  // Waits while the screen does not fit on the terminal; how long it waited.
  Clock::duration hold_while_unseen();
  void wait_for_input(Clock::time_point until);
  // One wait of at most timeout_ms for input or room for output: sends what output it can
  // and reads what came in, its keys kept or dropped. True when the terminal has gone away.
  bool poll_terminal(int timeout_ms, bool keep_keys);
  void handle_terminal_events();
  void catch_up(bool urgent);
  // True when the terminal does not show the newest screen yet.
  bool frame_waiting() const;
  void render_frame();

  int input_fd_;
  int output_fd_;
  UniqueFd owned_output_;  // output_fd_ when the device opened it
  TerminalSession session_;
  OutputQueue output_;
  Renderer renderer_;
  KeyDecoder decoder_;
  std::deque<Key> queue_;
  std::uint64_t arrivals_ = 0;
  const ScreenModel* screen_ = nullptr;
  std::optional<std::uint64_t> shown_version_;
  Clock::time_point last_frame_{};
  Clock::time_point next_look_{};
  bool finished_ = false;
};

// How glyphs can be shown in the locale the program runs in (after setlocale).
GlyphSet glyph_set_of_locale();

// True when standard input and standard output are both terminals.
bool standard_streams_are_terminals();

// Whether a terminal of this type (TERM's value; nullptr when unset) can move its cursor to
// any cell, as the screen needs: every type but "dumb" and none at all.
bool moves_cursor(const char* term);

}  // namespace ombrelix::platform::terminal
