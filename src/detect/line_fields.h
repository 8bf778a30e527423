#pragma once

#include <cstddef>
#include <string_view>

// The fixed fields the comparisons take from a line by character position: the key a baseline
// line is looked for by, a substring by 1-based position, and the three fields of a directory
// listing line.
namespace ombrelix::detect {

// The key a baseline line is looked for by: its first key_width characters, the whole line
// when it is shorter. Every search compares and hashes keys through this one rule.
inline std::string_view key_of(std::string_view line, std::size_t key_width) {
  return line.substr(0, key_width);
}

// The characters first_position .. first_position + length - 1 of a line (positions count
// from 1); shorter, or empty, when the line ends earlier.
inline std::string_view substring_at(std::string_view line, std::size_t first_position,
                                     std::size_t length) {
  const std::size_t start = first_position - 1;
  if (start >= line.size())
    return {};
  return line.substr(start, length);
}

// Every line of a listing is read the same way, whether it is a file entry or not.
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
