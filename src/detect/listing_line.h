#pragma once

#include <cstddef>
#include <string_view>

#include "detect/line_substring.h"

// The three fixed fields of a directory listing line. Every line of a listing is read the
// same way, whether it is a file entry or not.
namespace ombrelix::detect {

inline constexpr std::size_t kListingKeyWidth = 19;

// Characters 1-19: the short name, its extension and the start of the size.
inline std::string_view listing_key(std::string_view line) {
  return substring_at(line, 1, kListingKeyWidth);
}
// Characters 10-12: the short extension, upper case in a file's line.
inline std::string_view extension_field(std::string_view line) {
  return substring_at(line, 10, 3);
}
// Characters 14-27: the size, with its blanks and digit separators as they stand.
inline std::string_view size_field(std::string_view line) {
  return substring_at(line, 14, 14);
}

// Executables, drivers and libraries: the files whose size changes are reported. Case matters.
bool is_watched_extension(std::string_view extension);

}  // namespace ombrelix::detect
