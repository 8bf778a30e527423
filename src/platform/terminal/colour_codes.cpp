/*
 * Turns a text-mode attribute into the terminal's colour sequence: the low three bits of each
 * colour pick the ANSI index, and a foreground from 8 up moves to the bright range.
 */
#include "platform/terminal/colour_codes.h"

#include <array>

#include "platform/terminal/sequences.h"

namespace ombrelix::platform::terminal {
namespace {

constexpr std::array<int, 8> kAnsiOfDos = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kForegroundBase = 30;
constexpr int kBrightForegroundBase = 90;
constexpr int kBackgroundBase = 40;
constexpr int kFirstBrightColour = 8;

}  // namespace

int ansi_index(int dos_colour) {
  return kAnsiOfDos[dos_colour & 7];
}

// Foreground 12 on background 1 gives 90 + 1 = 91 and 40 + 4 = 44. The background has no bright
// range, so 9 looks the same as 1.
std::string sgr_sequence(Attribute attribute, bool reverse) {
  const int foreground_base =
      attribute.foreground >= kFirstBrightColour ? kBrightForegroundBase : kForegroundBase;
  return select_graphic_rendition(foreground_base + ansi_index(attribute.foreground),
                                  kBackgroundBase + ansi_index(attribute.background),
                                  attribute.blink, reverse);
}

}  // namespace ombrelix::platform::terminal
