/*
 * Writes JSON straight into a string the caller owns, with no tree built first. Text goes through
 * append_json_string, which copies plain ASCII in runs and sends other bytes to an escape, a code
 * page table or the UTF-8 check. The object and array writers hold a reference to the output and
 * one flag that places the commas. The caller must therefore finish a nested value before adding
 * the next field, and must call end() itself, as no destructor closes the bracket.
 */
#include "platform/json_text.h"

#include <optional>

#include "platform/cp1252.h"
#include "platform/cp437.h"

namespace ombrelix::platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

// These bytes mean the same in all three text codes and need no escape, so they can be copied
// without decoding.
bool is_plain(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

void append_escaped(std::string& out, char32_t code_point) {
  switch (code_point) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  // Only control characters below U+00A0 come this far, so two hex digits are enough: 0x9B gives 9
  // and then b.
  out += "\\u00";
  out.push_back(kHexDigits[(code_point >> 4) & 0xF]);
  out.push_back(kHexDigits[code_point & 0xF]);
}

void append_code_point(std::string& out, char32_t code_point) {
  if (is_control(code_point) || code_point == '"' || code_point == '\\') {
    append_escaped(out, code_point);
  } else {
    out += utf8_of(code_point);
  }
}

// Returns how many bytes of text, from `at`, it took.
std::size_t append_utf8_character(std::string& out, std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = utf8_sequence_length(lead);
  const std::optional<char32_t> code_point =
      length == 0 || at + length > text.size() ? std::nullopt
                                               : decode_utf8(text.substr(at, length));
  // A bad sequence costs one byte, not the length its lead byte claims, so that a good character
  // behind it survives: C3 41 gives U+FFFD and then A.
  if (!code_point) {
    out += kReplacement;
    return 1;
  }
  if (is_control(*code_point)) {
    append_escaped(out, *code_point);
  } else {
    out.append(text.substr(at, length));
  }
  return length;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text, TextCode code) {
  out.push_back('"');
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (is_plain(byte)) {
      // Most text is plain: it goes over in runs.
      std::size_t end = at + 1;
      while (end < text.size() && is_plain(static_cast<unsigned char>(text[end])))
        ++end;
      out.append(text.substr(at, end - at));
      at = end;
    } else if (byte < 0x7F) {
      // What is left below 0x7F is a C0 control, a quote or a backslash. In code page 437 text
      // too, byte 0x01 is thus escaped as a control, not looked up as a symbol.
      append_escaped(out, byte);
      ++at;
    } else if (code == TextCode::kCp1252) {
      append_code_point(out, cp1252_code_point(byte));
      ++at;
    } else if (code == TextCode::kCp437) {
      append_code_point(out, cp437_code_point(byte));
      ++at;
    } else if (byte == 0x7F) {
      append_escaped(out, byte);
      ++at;
    } else {
      at += append_utf8_character(out, text, at);
    }
  }
  out.push_back('"');
}

std::string json_string(std::string_view text, TextCode code) {
  std::string out;
  append_json_string(out, text, code);
  return out;
}

JsonObject::JsonObject(std::string& out) : out_(out) {
  out_.push_back('{');
}

void JsonObject::begin_field(std::string_view name) {
  if (!first_)
    out_.push_back(',');
  first_ = false;
  append_json_string(out_, name);
  out_.push_back(':');
}

JsonObject& JsonObject::string(std::string_view name, std::string_view text, TextCode code) {
  begin_field(name);
  append_json_string(out_, text, code);
  return *this;
}

JsonObject& JsonObject::number(std::string_view name, std::int64_t value) {
  begin_field(name);
  out_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::boolean(std::string_view name, bool value) {
  begin_field(name);
  out_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::null(std::string_view name) {
  begin_field(name);
  out_ += "null";
  return *this;
}

// The comma and name are already out when this returns, so the caller must append exactly one
// value before the next call on this object.
std::string& JsonObject::field(std::string_view name) {
  begin_field(name);
  return out_;
}

JsonArray& JsonArray::string(std::string_view text, TextCode code) {
  if (!first_)
    out_.push_back(',');
  first_ = false;
  append_json_string(out_, text, code);
  return *this;
}

}  // namespace ombrelix::platform
