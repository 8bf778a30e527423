#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrelix::platform {

// UTF-16 text in the ANSI code page of a Western Windows 9x (Windows-1252), as its registry
// holds it: each character that code page has becomes its byte; every other character,
// a surrogate pair counting as one, becomes "?". No best-fit substitutes ("A" for an
// accented letter it lacks) are made.
std::string cp1252_from_utf16(std::u16string_view text);

// The other way: the Unicode character of a Windows-1252 byte. The five bytes the code page
// leaves undefined give the control characters of the same number, as Windows maps them.
char32_t cp1252_code_point(std::uint8_t byte);

}  // namespace ombrelix::platform
