#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The code page 437 character (128-255) of a Unicode character, when the code page has one;
// plain ASCII is its own character and does not come here.
std::optional<std::uint8_t> cp437_of_code_point(char32_t code_point);

// How many bytes the UTF-8 sequence begun by `lead` takes (1 to 4); 0 for a byte that begins
// none: a continuation byte, C0 and C1 (which could only begin an overlong form), F5-FF.
std::size_t utf8_sequence_length(unsigned char lead);

// The character of the one UTF-8 sequence that `bytes` holds, in the strict form Unicode
// defines: nullopt for anything else, an overlong form ("C0 AF" is no "/"), a surrogate, a
// character beyond U+10FFFF, a cut or an overlong sequence included.
std::optional<char32_t> decode_utf8(std::string_view bytes);

// The UTF-8 bytes of a Unicode character (one to four of them).
std::string utf8_of(char32_t code_point);

// Host names are UTF-8; DOS shows names in code page 437. A character that code page 437
// has no glyph for, a control character, and each byte that is not part of a well-formed
// sequence become `replacement`.
std::string utf8_to_cp437(std::string_view utf8, char replacement);

// Upper case in code page 437: ASCII letters and the accented letters whose capital the
// code page holds (e with acute to E with acute, and so on).
char cp437_upper(char glyph);

}  // namespace ombrelix::platform
