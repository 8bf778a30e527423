/*
 * Turns decoded keys into extended keyboard scan codes along two routes. A named key indexes a
 * table row and its modifiers pick the column. A character typed with Alt is first reduced to the
 * unshifted key that carries it, then located in a keyboard row. Both routes only read constant
 * tables, so calls need no order.
 */
#include "platform/terminal/scan_codes.h"

#include <array>
#include <string_view>

#include "platform/ascii.h"

namespace ombrelix::platform::terminal {
namespace {

struct ScanCodes {
  std::uint8_t normal;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

// In NamedKey order. Grey cursor keys give the same code with Shift; keypad 5 has no Alt form.
constexpr std::array<ScanCodes, 23> kScanCodes = {{
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151}, {72, 72, 141, 152}, {73, 73, 132, 153},   {75, 75, 115, 155},
    {76, 76, 143, 76},  {77, 77, 116, 157}, {79, 79, 117, 159},   {80, 80, 145, 160},
    {81, 81, 118, 161}, {82, 82, 146, 162}, {83, 83, 147, 163},
}};

constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;

// Rows of the US keyboard with the scan code of their first key.
struct KeyRow {
  std::string_view keys;
  std::uint8_t first_scan_code;
};
constexpr std::array<KeyRow, 4> kLetterRows = {{
    {"qwertyuiop[]", 16},
    {"asdfghjkl;'`", 30},
    {"\\zxcvbnm,./", 43},
    {"1234567890-=", 120},
}};
// Shifted characters and the unshifted key they are typed on.
constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
// Must keep the length and order of kShifted: an index found there is used here directly.
constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";

constexpr std::uint8_t kAltBackspace = 14;
constexpr std::uint8_t kAltEnter = 28;

}  // namespace

Modifiers modifiers_from_parameter(int parameter) {
  // A parameter of 1 or less gives no modifiers; 6 leaves bits 5, which is Shift and Ctrl.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return Modifiers{(bits & kShiftBit) != 0, (bits & (kAltBit | kMetaBit)) != 0,
                   (bits & kCtrlBit) != 0};
}

std::uint8_t scan_code(NamedKey key, Modifiers modifiers) {
  // The enumerator is the index, unchecked, so a NamedKey added without its row would read past
  // the table.
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
  if (modifiers.alt)
    return codes.alt;
  if (modifiers.ctrl)
    return codes.ctrl;
  if (modifiers.shift)
    return codes.shift;
  return codes.normal;
}

std::optional<std::uint8_t> alt_scan_code(std::uint8_t character) {
  // Backspace and Enter are tested before the control range below, which would otherwise turn
  // carriage return into the letter m.
  if (character == kBackspace || character == kDelete)
    return kAltBackspace;
  if (character == kCarriageReturn)
    return kAltEnter;
  if (character >= 1 && character <= kCtrlZ)
    character = static_cast<std::uint8_t>('a' + character - 1);
  if (character >= 'A' && character <= 'Z')
    character = static_cast<std::uint8_t>(character - 'A' + 'a');
  if (const auto at = kShifted.find(static_cast<char>(character)); at != std::string_view::npos) {
    character = static_cast<std::uint8_t>(kUnshifted[at]);
  }
  for (const KeyRow& row : kLetterRows) {
    if (const auto at = row.keys.find(static_cast<char>(character)); at != std::string_view::npos) {
      // Codes rise by one along a row: '?' has become '/', index 10 in the row starting at 43,
      // giving 53.
      return static_cast<std::uint8_t>(row.first_scan_code + at);
    }
  }
  return std::nullopt;
}

}  // namespace ombrelix::platform::terminal
