#pragma once

#include <cstdint>
#include <optional>

namespace ombrelix::platform::terminal {

// The keys that arrive as extended keys, named once so every terminal's sequence for them
// shares one row of scan codes.
enum class NamedKey {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kCentre,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// The modifier parameter of xterm-style sequences: 1 plus a bit set (Shift 1, Alt 2,
// Ctrl 4, Meta 8, taken as Alt).
Modifiers modifiers_from_parameter(int parameter);

// The BIOS scan code of a named key with modifiers, as the keyboard service hands it out:
// Alt wins over Ctrl, Ctrl over Shift.
std::uint8_t scan_code(NamedKey key, Modifiers modifiers);

// The scan code of Alt plus a character key (letters, digits, punctuation of the US layout,
// Backspace, Enter, Ctrl+letter); nullopt where no such extended key exists.
std::optional<std::uint8_t> alt_scan_code(std::uint8_t character);

inline constexpr std::uint8_t kScanShiftTab = 15;
inline constexpr std::uint8_t kScanCtrlAt = 3;
inline constexpr std::uint8_t kScanUnknown = 0;

}  // namespace ombrelix::platform::terminal
