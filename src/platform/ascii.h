#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrelix::platform {

// The control characters the program gives a meaning to: on the screen, from the keyboard and
// in DOS text files.
inline constexpr char kNul = '\0';
inline constexpr char kBell = '\a';
inline constexpr char kBackspace = '\b';
inline constexpr char kTab = '\t';
inline constexpr char kLineFeed = '\n';
inline constexpr char kFormFeed = '\f';
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kCtrlZ = '\x1A';  // ends a DOS text file
inline constexpr char kEscape = '\x1B';
inline constexpr char kDelete = '\x7F';

// Codes below this one are control characters.
inline constexpr unsigned char kFirstPrintable = 0x20;

// The text with its control characters (0-31 and 127) in caret form ("^[" for Escape), so
// that what a user typed can be shown on a terminal without acting on it.
inline std::string with_controls_in_caret_form(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < kFirstPrintable || c == kDelete) {
      shown += '^';
      shown += static_cast<char>(code ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

// ASCII upper case, as DOS folds command words, switches and names; every other byte as it is.
constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The same for a UTF-16 unit, as registry names fold: ASCII letters only.
constexpr char16_t ascii_upper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

inline std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = ascii_upper(c);
  return upper;
}

template <typename Text>
constexpr bool same_ignoring_ascii_case_of(Text a, Text b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i]))
      return false;
  }
  return true;
}

// The value of a hexadecimal digit, in either case; nullopt for any other character.
constexpr std::optional<unsigned> hex_digit(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f')
    return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return static_cast<unsigned>(c - 'A' + 10);
  return std::nullopt;
}

// True when the two names differ at most in the case of ASCII letters.
constexpr bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return same_ignoring_ascii_case_of(a, b);
}
constexpr bool same_ignoring_ascii_case(std::u16string_view a, std::u16string_view b) {
  return same_ignoring_ascii_case_of(a, b);
}

}  // namespace ombrelix::platform
