#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrelix::platform {

// The Unicode character that shows a code page 437 glyph. Codes 1-31 and 127 give their
// graphic forms (the smiley, the arrows, the house), never control characters; 0 shows
// as a blank.
char32_t cp437_code_point(std::uint8_t glyph);

// The same character as UTF-8 bytes, one to three of them.
std::string_view cp437_to_utf8(std::uint8_t glyph);

// A line read from a file, as text that is safe to send to a terminal: every code as its
// UTF-8 character, except the control codes 0-31, which stand in caret form ("^[" for
// Escape, "^I" for a tab), so that nothing a file holds can act on the terminal.
std::string cp437_line_to_utf8(std::string_view line);

}  // namespace ombrelix::platform
