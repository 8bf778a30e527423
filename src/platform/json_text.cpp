#include "platform/json_text.h"

#include <optional>

#include "platform/cp437.h"

namespace ombrelix::platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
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
  out += "\\u00";
  out.push_back(kHexDigits[(code_point >> 4) & 0xF]);
  out.push_back(kHexDigits[code_point & 0xF]);
}

}  // namespace

void append_json_string(std::string& out, std::string_view utf8) {
  out.push_back('"');
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      if (is_control(lead) || lead == '"' || lead == '\\') {
        append_escaped(out, lead);
      } else {
        out.push_back(static_cast<char>(lead));
      }
      ++at;
      continue;
    }
    const std::size_t length = utf8_sequence_length(lead);
    const std::optional<char32_t> code_point = length == 0 || at + length > utf8.size()
                                                   ? std::nullopt
                                                   : decode_utf8(utf8.substr(at, length));
    if (!code_point) {
      out += kReplacement;
      ++at;
    } else if (is_control(*code_point)) {
      append_escaped(out, *code_point);
      at += length;
    } else {
      out.append(utf8.substr(at, length));
      at += length;
    }
  }
  out.push_back('"');
}

std::string json_string(std::string_view utf8) {
  std::string out;
  append_json_string(out, utf8);
  return out;
}

void JsonObject::begin_field(std::string_view name) {
  if (text_.size() > 1)
    text_.push_back(',');
  append_json_string(text_, name);
  text_.push_back(':');
}

JsonObject& JsonObject::string(std::string_view name, std::string_view utf8) {
  begin_field(name);
  append_json_string(text_, utf8);
  return *this;
}

JsonObject& JsonObject::number(std::string_view name, std::int64_t value) {
  begin_field(name);
  text_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::boolean(std::string_view name, bool value) {
  begin_field(name);
  text_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::null(std::string_view name) {
  begin_field(name);
  text_ += "null";
  return *this;
}

JsonObject& JsonObject::json(std::string_view name, std::string_view value) {
  begin_field(name);
  text_ += value;
  return *this;
}

JsonArray& JsonArray::json(std::string_view value) {
  if (text_.size() > 1)
    text_.push_back(',');
  text_ += value;
  return *this;
}

JsonArray& JsonArray::string(std::string_view utf8) {
  return json(json_string(utf8));
}

}  // namespace ombrelix::platform
