#include "platform/command/oem_text.h"

#include <array>
#include <cstdint>
#include <map>

#include "platform/cp437.h"

namespace ombrelix::platform::command {
namespace {

constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code page 437 byte for each character of its upper half.
const std::map<char32_t, char>& upper_half() {
  static const std::map<char32_t, char> glyphs = [] {
    std::map<char32_t, char> map;
    for (int code = 0x80; code <= 0xFF; ++code) {
      map.emplace(cp437_code_point(static_cast<std::uint8_t>(code)), static_cast<char>(code));
    }
    return map;
  }();
  return glyphs;
}

// Decodes one UTF-8 sequence at `at`, advancing it; kNotUtf8 for a malformed one (which
// consumes one byte).
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80)
    return lead;
  int length = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    code = lead & 0x07;
  } else {
    return kNotUtf8;
  }
  if (at + length > text.size())
    return kNotUtf8;
  for (int i = 0; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80)
      return kNotUtf8;
    code = (code << 6) | (next & 0x3F);
  }
  at += length;
  return code;
}

// Pairs of (small, capital) letters of code page 437.
constexpr std::array<std::pair<unsigned char, unsigned char>, 8> kAccentedCapitals = {{
    {0x81, 0x9A},  // u diaeresis
    {0x82, 0x90},  // e acute
    {0x84, 0x8E},  // a diaeresis
    {0x86, 0x8F},  // a ring
    {0x87, 0x80},  // c cedilla
    {0x91, 0x92},  // ae
    {0x94, 0x99},  // o diaeresis
    {0xA4, 0xA5},  // n tilde
}};

}  // namespace

std::string utf8_to_cp437(std::string_view utf8, char replacement) {
  std::string oem;
  oem.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const char32_t code = next_code_point(utf8, at);
    if (code >= 0x20 && code < 0x7F) {
      oem += static_cast<char>(code);
      continue;
    }
    const auto found = upper_half().find(code);
    oem += found != upper_half().end() ? found->second : replacement;
  }
  return oem;
}

char cp437_upper(char glyph) {
  if (glyph >= 'a' && glyph <= 'z')
    return static_cast<char>(glyph - 'a' + 'A');
  const auto byte = static_cast<unsigned char>(glyph);
  for (const auto& [small, capital] : kAccentedCapitals) {
    if (byte == small)
      return static_cast<char>(capital);
  }
  return glyph;
}

}  // namespace ombrelix::platform::command
