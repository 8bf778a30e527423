#include "platform/registry/regedit4_format.h"

#include <algorithm>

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

// A CR or LF would end the value's line early and let its data pass for further lines; a
// Ctrl-Z ends the whole text for whoever reads it line by line. Such a string goes out as
// the bytes it is stored as, in the hex(1) form that regedit imports as a string.
bool is_control_byte(char c) {
  return static_cast<unsigned char>(c) < kFirstPrintable;
}

bool holds_control_byte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), is_control_byte);
}

// Names have no hex form. A byte below 32 in a key or value name would break its line, or
// end the text, all the same: it is written as "?", the mark for what cannot be shown.
std::string shown_name(std::string_view name) {
  std::string shown(name);
  std::replace_if(shown.begin(), shown.end(), is_control_byte, '?');
  return shown;
}

void append_escaped(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' || text[i] == '"') {
      out.append(text.substr(plain, i - plain));
      out.push_back('\\');
      plain = i;
    }
  }
  out.append(text.substr(plain));
  out.push_back('"');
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

// Writes straight into room made beforehand: hex lists are most of an export's bytes.
void append_hex_list(std::string& out, std::string_view data, std::size_t line_length) {
  const std::size_t start = out.size();
  const std::size_t most_lines = data.size() / 20 + 2;
  out.resize(start + 3 * data.size() + kContinuation.size() * most_lines);
  char* next = out.data() + start;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    *next++ = kHexDigits[byte >> 4];
    *next++ = kHexDigits[byte & 0xF];
    if (i + 1 == data.size()) {
      break;
    }
    *next++ = ',';
    line_length += 3;
    if (line_length >= kWrapAt) {
      next = std::copy(kContinuation.begin(), kContinuation.end(), next);
      line_length = 2;
    }
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

}  // namespace

void append_key_lines(std::string& out, std::string_view path) {
  out.append("\r\n[");
  if (holds_control_byte(path)) {
    out.append(shown_name(path));
  } else {
    out.append(path);
  }
  out.append("]\r\n");
}

void append_value_line(std::string& out, std::string_view name, std::uint32_t type,
                       std::string_view data) {
  const std::size_t line_start = out.size();
  if (name.empty()) {
    out.push_back('@');
  } else {
    if (holds_control_byte(name)) {
      append_escaped(out, shown_name(name));
    } else {
      append_escaped(out, name);
    }
  }
  out.push_back('=');
  // A string's text ends at its first NUL; only a string's data is searched for it.
  const bool is_string = type == kTypeString;
  const std::string_view text = is_string ? data.substr(0, data.find('\0')) : std::string_view();
  if (is_string && !holds_control_byte(text)) {
    append_escaped(out, text);
  } else if (type == kTypeDword && data.size() == 4) {
    out.append("dword:");
    append_hex_number(out, little_endian_u32(data), 8);
  } else {
    if (type == kTypeBinary) {
      out.append("hex:");
    } else {
      out.append("hex(");
      append_hex_number(out, type, 1);
      out.append("):");
    }
    append_hex_list(out, data, out.size() - line_start);
  }
  out.append("\r\n");
}

}  // namespace ombrelix::platform::registry
