#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrelix::platform {

// Text in JSON's string form: quoted, with \" and \\, and every control character (C0, DEL
// and C1) as \u00XX, so that a line of JSON can reach a terminal unharmed. The text is taken
// as UTF-8; a byte that is not part of a well-formed sequence becomes U+FFFD, so that the
// result is always valid JSON.
void append_json_string(std::string& out, std::string_view utf8);
std::string json_string(std::string_view utf8);

// One JSON object written field by field, in the order given, on one line.
class JsonObject {
 public:
  JsonObject& string(std::string_view name, std::string_view utf8);
  JsonObject& number(std::string_view name, std::int64_t value);
  JsonObject& boolean(std::string_view name, bool value);
  JsonObject& null(std::string_view name);
  // A value already in JSON form: an object, an array.
  JsonObject& json(std::string_view name, std::string_view value);

  // The object's text, "{...}" without a line end.
  std::string text() const { return text_ + "}"; }

 private:
  void begin_field(std::string_view name);

  std::string text_ = "{";
};

// A JSON array of the given JSON values.
class JsonArray {
 public:
  JsonArray& json(std::string_view value);
  JsonArray& string(std::string_view utf8);
  std::string text() const { return text_ + "]"; }

 private:
  std::string text_ = "[";
};

}  // namespace ombrelix::platform
