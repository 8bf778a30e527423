#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrelix::platform {

// What the bytes of a text are: UTF-8, or one of the two code pages of a Windows 9x system.
enum class TextCode { kUtf8, kCp1252, kCp437 };

// Text in JSON's string form, appended to out: quoted, with \" and \\, and every control
// character (C0, DEL and C1) as \u00XX, so that a line of JSON can reach a terminal unharmed.
// Code page text is decoded to UTF-8 on the way; in UTF-8 text a byte that is not part of a
// well-formed sequence becomes U+FFFD, so that the result is always valid JSON.
void append_json_string(std::string& out, std::string_view text,
                        TextCode code = TextCode::kUtf8);
std::string json_string(std::string_view text, TextCode code = TextCode::kUtf8);

// One JSON object written field by field into `out`, in the order given: "{" at once, "}"
// at end(). A field whose value is an object or an array of its own writes its name with
// field() and then the value into the same string.
class JsonObject {
 public:
  explicit JsonObject(std::string& out);

  JsonObject& string(std::string_view name, std::string_view text,
                     TextCode code = TextCode::kUtf8);
  JsonObject& number(std::string_view name, std::int64_t value);
  JsonObject& boolean(std::string_view name, bool value);
  JsonObject& null(std::string_view name);
  // The name and colon of a field whose value the caller writes next.
  std::string& field(std::string_view name);
  void end() { out_.push_back('}'); }

 private:
  void begin_field(std::string_view name);

  std::string& out_;
  bool first_ = true;
};

// A JSON array written into `out`: "[" at once, "]" at end().
class JsonArray {
 public:
  explicit JsonArray(std::string& out) : out_(out) { out_.push_back('['); }
  JsonArray& string(std::string_view text, TextCode code = TextCode::kUtf8);
  void end() { out_.push_back(']'); }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace ombrelix::platform
