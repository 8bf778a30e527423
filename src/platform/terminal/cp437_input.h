#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrelix::platform::terminal {

// The code page 437 character (128-255) of a typed Unicode character, when the code page
// has one; plain ASCII is its own character and does not come here.
std::optional<std::uint8_t> cp437_of_code_point(char32_t code_point);

// Decodes one UTF-8 sequence; nullopt when it is malformed.
std::optional<char32_t> decode_utf8(std::string_view bytes);

}  // namespace ombrelix::platform::terminal
