/*
 * Decodes a typed character from UTF-8 and finds its place in the upper half of code page 437. The
 * reverse table is made from the glyph-to-UTF-8 conversion with the same decoder, so the two
 * directions agree.
 */
#include "platform/terminal/cp437_input.h"

#include <map>

#include "platform/cp437.h"

namespace ombrelix::platform::terminal {
namespace {

constexpr std::uint8_t kFirstHighCharacter = 0x80;

// Built on the first call and kept for the rest of the run.
const std::map<char32_t, std::uint8_t>& high_characters_by_code_point() {
  static const std::map<char32_t, std::uint8_t> table = [] {
    std::map<char32_t, std::uint8_t> built;
    // The counter is an int because an eight-bit one would wrap after 0xFF and the loop would not
    // end.
    for (int code = kFirstHighCharacter; code <= 0xFF; ++code) {
      const auto glyph = static_cast<std::uint8_t>(code);
      if (const auto code_point = decode_utf8(cp437_to_utf8(glyph)))
        built.emplace(*code_point, glyph);
    }
    return built;
  }();
  return table;
}

}  // namespace

std::optional<char32_t> decode_utf8(std::string_view bytes) {
  if (bytes.empty())
    return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead < 0x80) {
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // The view must hold exactly one sequence; trailing bytes are refused just as missing ones are.
  if (bytes.size() != length)
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80)
      return std::nullopt;
    // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 is 0xE9.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return code_point;
}

std::optional<std::uint8_t> cp437_of_code_point(char32_t code_point) {
  const auto& table = high_characters_by_code_point();
  const auto found = table.find(code_point);
  if (found == table.end())
    return std::nullopt;
  return found->second;
}

}  // namespace ombrelix::platform::terminal
