#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Texts meant for a terminal: the lines of an ASCII text that a terminal of `columns` columns
// would wrap, so a failure shows them.
namespace ombrelix::testing {

inline std::vector<std::string> lines_wider_than(std::string_view text, std::size_t columns) {
  std::vector<std::string> wide;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.size() > columns)
      wide.emplace_back(line);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return wide;
}

}  // namespace ombrelix::testing
