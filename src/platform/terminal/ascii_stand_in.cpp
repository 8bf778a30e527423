#include "platform/terminal/ascii_stand_in.h"

#include <string_view>

#include "platform/ascii.h"

namespace ombrelix::platform::terminal {
namespace {

// Stand-ins for 0x00-0x1F (the graphic forms: faces, suits, arrows) and for 0x7F-0xFF:
// accented letters lose their accents, box lines become - | = and +, shades #.
constexpr std::string_view kLowStandIns = " oo*****#o#oodd*><|!PS_|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++ _||\""
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(kLowStandIns.size() == 0x20);
static_assert(kHighStandIns.size() == 0x81);

constexpr std::uint8_t kFullBlock = 0xDB;

}  // namespace

StandIn ascii_stand_in(std::uint8_t glyph) {
  if (glyph < kFirstPrintable)
    return {kLowStandIns[glyph], false};
  if (glyph < kDelete)
    return {static_cast<char>(glyph), false};
  return {kHighStandIns[glyph - kDelete], glyph == kFullBlock};
}

}  // namespace ombrelix::platform::terminal
