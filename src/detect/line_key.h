#pragma once

#include <cstddef>
#include <string_view>

namespace ombrelix::detect {

// The key a baseline line is looked for by: its first key_width characters, the whole line
// when it is shorter. Every search compares and hashes keys through this one rule.
inline std::string_view key_of(std::string_view line, std::size_t key_width) {
  return line.substr(0, key_width);
}

}  // namespace ombrelix::detect
