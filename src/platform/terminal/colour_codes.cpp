#include "platform/terminal/colour_codes.h"

#include <array>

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

std::string sgr_sequence(Attribute attribute, bool reverse) {
  const int foreground_base =
      attribute.foreground >= kFirstBrightColour ? kBrightForegroundBase : kForegroundBase;
  std::string sequence = "\x1b[0;";
  sequence += std::to_string(foreground_base + ansi_index(attribute.foreground));
  sequence += ';';
  sequence += std::to_string(kBackgroundBase + ansi_index(attribute.background));
  if (attribute.blink)
    sequence += ";5";
  if (reverse)
    sequence += ";7";
  sequence += 'm';
  return sequence;
}

}  // namespace ombrelix::platform::terminal
