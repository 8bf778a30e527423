#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrelix::platform::registry {

// The pieces of a REGEDIT4 export, appended to one buffer. Every line ends with CR LF.
inline constexpr std::string_view kRegedit4FirstLine = "REGEDIT4\r\n";
// After the last key, one more line end: the file ends with an empty line.
inline constexpr std::string_view kRegedit4LastLine = "\r\n";

// An empty line, then "[path]". A byte below 32 in the path is written as "?", as in value
// names: a name has no other form that keeps it on its line.
void append_key_lines(std::string& out, std::string_view path);

// One value: "name"= (or @= for the default value) and its data. Strings (type 1) are quoted
// and end at their first NUL; a string holding a byte below 32 before that NUL (a CR, LF,
// Ctrl-Z, tab) is written whole as hex(1):, so that every value keeps to its own lines; a 4-byte
// DWORD is dword:%08x; binaries are hex:, every other type, a DWORD of another size included,
// hex(N):. Names and data are written as stored, with \ and " escaped. Long hex lists wrap with "\"
// once the line has reached 77 characters.
void append_value_line(std::string& out, std::string_view name, std::uint32_t type,
                       std::string_view data);

}  // namespace ombrelix::platform::registry
