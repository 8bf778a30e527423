#pragma once

#include <cstdint>
#include <string>

#include "platform/ascii.h"

namespace ombrelix::platform {

// One entry of the keyboard queue: a character key (one code page 437 character) or an
// extended key (function and cursor keys), which carries a BIOS scan code instead.
struct Key {
  std::uint8_t character = 0;
  std::uint8_t scan_code = 0;  // meaningful only for extended keys
  bool extended = false;

  static Key character_key(std::uint8_t character) { return Key{character, 0, false}; }
  static Key extended_key(std::uint8_t scan_code) { return Key{0, scan_code, true}; }
  friend bool operator==(const Key&, const Key&) = default;
};

// What poll key hands out for a key: its character, or character 0 and the scan code.
inline std::string poll_text(const Key& key) {
  if (key.extended)
    return std::string{'\0', static_cast<char>(key.scan_code)};
  return std::string(1, static_cast<char>(key.character));
}

// Well-known scan codes.
inline constexpr std::uint8_t kScanF1 = 59;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanDown = 80;

}  // namespace ombrelix::platform
