#include "platform/registry/regedit4_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/ascii.h"
#include "platform/registry/creg_layout.h"

namespace ombrelix::platform::registry {
namespace {

using creg::kTypeBinary;
using creg::kTypeDword;
using creg::kTypeString;
constexpr std::size_t kWrapAt = 77;
constexpr std::string_view kContinuation = "\\\r\n  ";
constexpr char kHexDigits[] = "0123456789abcdef";

// What each byte needs in a quoted text. A CR or LF would end the value's line early and let
// its data pass for further lines; a Ctrl-Z ends the whole text for whoever reads it line by
// line: a byte below 32 is a control byte.
enum ByteClass : unsigned char { kPlain, kEscaped, kControl };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (std::size_t byte = 0; byte < kFirstPrintable; ++byte)
    classes[byte] = kControl;
  classes['\\'] = kEscaped;
  classes['"'] = kEscaped;
  return classes;
}();

ByteClass class_of(char c) {
  return kByteClasses[static_cast<unsigned char>(c)];
}

// Names have no hex form. A byte below 32 in a key or value name would break its line, or
// end the text, all the same: it is written as "?", the mark for what cannot be shown.
constexpr char kControlMark = '?';

// Appends text in quotes, \ and " escaped. A control byte is written as kControlMark when
// `mark_controls`; otherwise it stops the text: nothing is appended and false is returned.
// Writes straight into room made beforehand, each byte classed once.
bool append_quoted(std::string& out, std::string_view text, bool mark_controls) {
  const std::size_t start = out.size();
  out.resize(start + 2 * text.size() + 2);
  char* next = out.data() + start;
  *next++ = '"';
  for (const char c : text) {
    switch (class_of(c)) {
      case kPlain:
        *next++ = c;
        break;
      case kEscaped:
        *next++ = '\\';
        *next++ = c;
        break;
      case kControl:
        if (!mark_controls) {
          out.resize(start);
          return false;
        }
        *next++ = kControlMark;
        break;
    }
  }
  *next++ = '"';
  out.resize(static_cast<std::size_t>(next - out.data()));
  return true;
}

void append_hex_number(std::string& out, std::uint32_t number, int min_digits) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHexDigits[number & 0xF];
    number >>= 4;
  } while (number != 0 || count < min_digits);
  while (count > 0) {
    out.push_back(digits[--count]);
  }
}

std::uint32_t little_endian_u32(std::string_view data) {
  std::uint32_t number = 0;
  for (int i = 3; i >= 0; --i) {
    number = (number << 8) | static_cast<unsigned char>(data[i]);
  }
  return number;
}

// The text of each byte value in a hex list, its two digits and a comma, padded to four so
// that each is copied in one move.
using HexItem = std::array<char, 4>;
constexpr std::array<HexItem, 256> kHexItems = [] {
  std::array<HexItem, 256> items{};
  for (std::size_t byte = 0; byte < 256; ++byte)
    items[byte] = {kHexDigits[byte >> 4], kHexDigits[byte & 0xF], ',', '\0'};
  return items;
}();

// Writes straight into room made beforehand, a line's worth of bytes at a time: hex lists
// are most of an export's bytes. Each byte but the last is followed by a comma, and the
// list wraps after the comma that brings the line to kWrapAt characters.
void append_hex_list(std::string& out, std::string_view data, std::size_t line_length) {
  const std::size_t start = out.size();
  const std::size_t most_lines = data.size() / 20 + 2;
  out.resize(start + 3 * data.size() + kContinuation.size() * most_lines);
  char* next = out.data() + start;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t fit = line_length >= kWrapAt ? 1 : (kWrapAt - line_length + 2) / 3;
    const std::size_t end = std::min(data.size(), at + fit);
    // Each item's padding is overwritten by the next; the room made has more than one byte
    // to spare after the last.
    for (; at < end; ++at) {
      std::memcpy(next, kHexItems[static_cast<unsigned char>(data[at])].data(), sizeof(HexItem));
      next += 3;
    }
    if (at == data.size()) {
      --next;  // no comma after the last byte
      break;
    }
    next = std::copy(kContinuation.begin(), kContinuation.end(), next);
    line_length = 2;
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

// A value's data after its "=": a string quoted, a 4-byte DWORD as dword:, all else as a
// hex list, whose first line already holds line_length characters.
void append_data(std::string& out, std::uint32_t type, std::string_view data,
                 std::size_t line_start) {
  // A string's text ends at its first NUL; only a string's data is searched for it. A string
  // holding a control byte goes out as the bytes it is stored as, in the hex(1) form that
  // regedit imports as a string.
  if (type == kTypeString && append_quoted(out, data.substr(0, data.find('\0')), false))
    return;
  if (type == kTypeDword && data.size() == 4) {
    out.append("dword:");
    append_hex_number(out, little_endian_u32(data), 8);
    return;
  }
  if (type == kTypeBinary) {
    out.append("hex:");
  } else {
    out.append("hex(");
    append_hex_number(out, type, 1);
    out.append("):");
  }
  append_hex_list(out, data, out.size() - line_start);
}

}  // namespace

void append_key_lines(std::string& out, std::string_view path) {
  const std::size_t start = out.size();
  out.resize(start + path.size() + 6);
  char* next = std::copy_n("\r\n[", 3, out.data() + start);
  for (const char c : path)
    *next++ = class_of(c) == kControl ? kControlMark : c;
  std::copy_n("]\r\n", 3, next);
}

void append_value_line(std::string& out, std::string_view name, std::uint32_t type,
                       std::string_view data) {
  const std::size_t line_start = out.size();
  if (name.empty()) {
    out.push_back('@');
  } else {
    append_quoted(out, name, true);
  }
  out.push_back('=');
  append_data(out, type, data, line_start);
  out.append("\r\n");
}

}  // namespace ombrelix::platform::registry
