#pragma once

#include <string>
#include <string_view>

namespace ombrelix::platform::command {

// Host names are UTF-8; DOS shows names in code page 437. A character that code page 437
// has no glyph for (or a byte that is not UTF-8) becomes `replacement`.
std::string utf8_to_cp437(std::string_view utf8, char replacement);

// Upper case in code page 437: ASCII letters and the accented letters whose capital the
// code page holds (e with acute to E with acute, and so on).
char cp437_upper(char glyph);

}  // namespace ombrelix::platform::command
