#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "detect/line_store.h"

namespace ombrelix::detect {

// Where the lines of a LineStore stand by their key (the first key_width characters of a
// line, the whole line when it is shorter): each line's key hash and line number, sorted, with
// a directory by the hash's leading bits, so that finding the first line with a key at or
// after a line number is mostly one step and two cache misses.
class LineIndex {
 public:
  using KeyHash = std::uint32_t (*)(std::string_view key);

  static std::uint32_t key_hash(std::string_view key);

  // What the index takes per line once it is built, for a store's budget.
  static constexpr std::size_t kBytesPerLine = sizeof(std::uint64_t) + 2 * sizeof(std::uint32_t);

  LineIndex(const LineStore& lines, std::size_t key_width, KeyHash hash);

  std::size_t key_width() const { return key_width_; }

  // The number of the first line at or after from whose key is key; nullopt when there is none.
  std::optional<std::size_t> first_from(const LineStore& lines, std::string_view key,
                                        std::size_t from) const;

 private:
  void build_directory();

  std::size_t key_width_;
  KeyHash hash_;
  std::vector<std::uint64_t> entries_;  // key hash << 32 | line number, in ascending order
  // For each value of the leading directory_bits_ bits of a hash, where its entries start;
  // one more element for the end.
  std::vector<std::uint32_t> directory_;
  int directory_bits_ = 1;
};

}  // namespace ombrelix::detect
