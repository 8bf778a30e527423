#include "platform/cp1252.h"

#include <cstdint>

namespace ombrelix::platform {
namespace {

// The characters of bytes 0x80-0x9F. The five bytes Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number, as
// Windows maps them both ways.
constexpr char16_t kHighControlsRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char kNoForm = '?';

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

char byte_for(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
    return static_cast<char>(unit);
  for (std::uint8_t i = 0; i < 32; ++i) {
    if (kHighControlsRow[i] == unit)
      return static_cast<char>(0x80 + i);
  }
  return kNoForm;
}

}  // namespace

std::string cp1252_from_utf16(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      bytes.push_back(kNoForm);
      ++i;
    } else {
      bytes.push_back(byte_for(text[i]));
    }
  }
  return bytes;
}

char32_t cp1252_code_point(std::uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0)
    return kHighControlsRow[byte - 0x80];
  return byte;
}

}  // namespace ombrelix::platform
