#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

namespace ombrelix::platform::terminal {

// Turns the bytes a terminal sends for key presses into keyboard-queue keys, one key per
// press. It knows the xterm, VT220, rxvt and Linux console sequences at once, so it does not
// depend on TERM being right; any other complete escape sequence still gives one (unknown)
// extended key, so that no press is lost or split into several keys.
//
// A lone Escape cannot be told from the start of a sequence until a little time has passed;
// the caller passes the time in, which keeps the decoder free of any clock.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough for the rest of a sequence to follow over a slow link, short enough that
  // Escape does not feel late.
  static constexpr std::chrono::milliseconds kEscapeTimeout{50};

  // `utf8_input`: the terminal sends UTF-8; otherwise every byte is one Latin-1 character.
  explicit KeyDecoder(bool utf8_input = true) : utf8_input_(utf8_input) {}

  // Decodes what the bytes complete; an unfinished tail waits for more bytes or the timeout.
  std::vector<Key> feed(std::string_view bytes, Clock::time_point now);
  // Once the timeout has passed since the last byte, decodes the unfinished tail as it is.
  std::vector<Key> expire(Clock::time_point now);
  // When expire will have something to do; nullopt while nothing is unfinished.
  std::optional<Clock::time_point> deadline() const;

 private:
  void decode_pending(bool give_up_waiting, std::vector<Key>& keys);

  bool utf8_input_;
  std::string pending_;
  Clock::time_point last_byte_{};
};

}  // namespace ombrelix::platform::terminal
