#pragma once

#include <cstdint>

namespace ombrelix::platform::terminal {

// What a terminal without UTF-8 shows for a code page 437 glyph: a printable ASCII character,
// drawn in reverse video where the glyph fills its cell (a full block becomes a reverse-video
// blank, which shows the foreground colour exactly as the block does).
struct StandIn {
  char character = ' ';
  bool reverse = false;
};

StandIn ascii_stand_in(std::uint8_t glyph);

}  // namespace ombrelix::platform::terminal
