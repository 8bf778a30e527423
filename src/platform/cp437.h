#pragma once

#include <cstdint>
#include <string_view>

namespace ombrelix::platform {

// The Unicode character that shows a code page 437 glyph. Codes 1-31 and 127 give their
// graphic forms (the smiley, the arrows, the house), never control characters; 0 shows
// as a blank.
char32_t cp437_code_point(std::uint8_t glyph);

// The same character as UTF-8 bytes, one to three of them.
std::string_view cp437_to_utf8(std::uint8_t glyph);

}  // namespace ombrelix::platform
