#pragma once

#include <cstddef>
#include <string_view>

namespace ombrelix::detect {

// The characters first_position .. first_position + length - 1 of a line (positions count
// from 1); shorter, or empty, when the line ends earlier.
inline std::string_view substring_at(std::string_view line, std::size_t first_position,
                                     std::size_t length) {
  const std::size_t start = first_position - 1;
  if (start >= line.size())
    return {};
  return line.substr(start, length);
}

}  // namespace ombrelix::detect
