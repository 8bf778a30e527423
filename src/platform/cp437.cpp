/*
 * Converts between code page 437, Unicode code points and UTF-8. One table of 256 code points is
 * the source for both directions: the UTF-8 form of each glyph and the reverse map of the upper
 * half are built from it on first use and then kept. Text going out is looked up byte by byte;
 * text coming in is split into UTF-8 sequences, strictly decoded, and then mapped to a byte or to
 * the caller's replacement. Upper-casing works on code page bytes directly and uses none of these
 * tables.
 */
#include "platform/cp437.h"

#include <array>
#include <map>
#include <string>
#include <utility>

#include "platform/ascii.h"

namespace ombrelix::platform {
namespace {

constexpr std::uint8_t kFirstNonAscii = 127;  // the house, 0x7F, is a glyph here too
constexpr std::uint8_t kCaretOffset = 64;     // 27 + 64 is '['

// Row by row, eight codes to a line: 0x00-0x1F in their graphic forms, ASCII, the house
// (0x7F), then the letters, box drawing and symbols of 0x80-0xFF.
constexpr std::array<char32_t, 256> kCodePoints = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The code page 437 byte of each character of its upper half.
const std::map<char32_t, std::uint8_t>& upper_half_by_code_point() {
  // Built once, on the first call; the language makes that initialization safe when several
  // threads arrive together.
  static const std::map<char32_t, std::uint8_t> table = [] {
    std::map<char32_t, std::uint8_t> built;
    // Codes below 0x80 stay out, so neither ASCII nor the pictures of codes 1-31 are found through
    // this map. The counter is an int because an eight-bit one would wrap from 0xFF to 0 and never
    // end the loop.
    for (int code = 0x80; code <= 0xFF; ++code)
      built.emplace(kCodePoints[code], static_cast<std::uint8_t>(code));
    return built;
  }();
  return table;
}

// The range the second byte of a sequence must lie in: narrower than 80-BF after E0 (no
// overlong form), ED (no surrogate), F0 (no overlong form) and F4 (nothing beyond U+10FFFF).
std::pair<unsigned char, unsigned char> second_byte_range(unsigned char lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

bool is_continuation(unsigned char byte) {
  // Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF; the mask keeps just the top two bits.
  return (byte & 0xC0) == 0x80;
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

const std::array<std::string, 256>& utf8_table() {
  // Has to be static: cp437_to_utf8 hands out views into these strings, so they must outlive the
  // call.
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> built;
    for (std::size_t code = 0; code < built.size(); ++code)
      built[code] = utf8_of(kCodePoints[code]);
    return built;
  }();
  return table;
}

}  // namespace

char32_t cp437_code_point(std::uint8_t glyph) {
  return kCodePoints[glyph];
}

std::string_view cp437_to_utf8(std::uint8_t glyph) {
  return utf8_table()[glyph];
}

std::string cp437_line_to_utf8(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (const char byte : line) {
    const auto code = static_cast<std::uint8_t>(byte);
    // The cast to an unsigned code comes first because char may be signed, and bytes from 0x80 up
    // would then be negative and pass for control codes.
    if (code < kFirstPrintable) {
      text += '^';
      text += static_cast<char>(code + kCaretOffset);
    } else if (code < kFirstNonAscii) {
      text += byte;
    } else {
      text += cp437_to_utf8(code);
    }
  }
  return text;
}

std::optional<std::uint8_t> cp437_of_code_point(char32_t code_point) {
  // ASCII gives nullopt here, so a caller must deal with it first, as utf8_to_cp437 does.
  const auto& table = upper_half_by_code_point();
  const auto found = table.find(code_point);
  if (found == table.end())
    return std::nullopt;
  return found->second;
}

std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  // What is left is 0x80-0xC1 and 0xF5-0xFF. Callers must treat this 0 as an error and not as a
  // step, or a loop over text would stand still.
  return 0;
}

std::optional<char32_t> decode_utf8(std::string_view bytes) {
  if (bytes.empty())
    return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = utf8_sequence_length(lead);
  // The size must match exactly. This also makes the reads of bytes[1] and beyond below stay
  // inside the view.
  if (length == 0 || bytes.size() != length)
    return std::nullopt;
  if (length == 1)
    return lead;
  const auto [lowest, highest] = second_byte_range(lead);
  const auto second = static_cast<unsigned char>(bytes[1]);
  // The lead byte alone cannot rule out every bad form: E0 80 80 has the right shape but fails
  // here, as 80 is below A0.
  if (second < lowest || second > highest)
    return std::nullopt;
  // Keeps the payload bits of the lead byte: the mask is 1F, 0F or 07 for two, three or four
  // bytes. Each later byte adds six bits. For E2 82 AC the value goes from 2 to 82 to 20AC, the
  // euro sign.
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (!is_continuation(next))
      return std::nullopt;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return code_point;
}

std::string utf8_of(char32_t code_point) {
  std::string bytes;
  // The shortest form that fits is chosen, as decode_utf8 demands. U+00E9 takes two bytes: C0 | 3
  // is C3, and 80 | 29 is A9. The argument must be a valid Unicode character, as it is not checked
  // here.
  if (code_point < 0x80) {
    bytes += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    bytes += static_cast<char>(0xC0 | (code_point >> 6));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    bytes += static_cast<char>(0xE0 | (code_point >> 12));
    bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (code_point >> 18));
    bytes += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return bytes;
}

std::string utf8_to_cp437(std::string_view utf8, char replacement) {
  std::string oem;
  oem.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t length = utf8_sequence_length(static_cast<unsigned char>(utf8[at]));
    // substr stops at the end of the text, so a sequence cut off there comes out too short and
    // decode_utf8 refuses it.
    const auto code_point = length == 0 ? std::nullopt : decode_utf8(utf8.substr(at, length));
    if (!code_point) {
      oem += replacement;
      // Steps over one byte only, so that a good character right after a broken sequence is kept:
      // E2 82 41 gives two replacements and then "A".
      ++at;
      continue;
    }
    at += length;
    // Control characters and 0x7F fail this test, and the map does not hold them either, so they
    // end as the replacement.
    if (*code_point >= 0x20 && *code_point < 0x7F) {
      oem += static_cast<char>(*code_point);
      continue;
    }
    const auto glyph = cp437_of_code_point(*code_point);
    // A whole sequence yields one byte: C3 A9 becomes 0x82, and a character without a glyph
    // becomes one replacement, however many bytes it took.
    oem += glyph ? static_cast<char>(*glyph) : replacement;
  }
  return oem;
}

char cp437_upper(char glyph) {
  // The table holds unsigned bytes; a signed char such as 0x82 would compare as negative and match
  // none.
  const auto byte = static_cast<unsigned char>(glyph);
  for (const auto& [small, capital] : kAccentedCapitals) {
    if (byte == small)
      return static_cast<char>(capital);
  }
  return ascii_upper(glyph);
}

}  // namespace ombrelix::platform
