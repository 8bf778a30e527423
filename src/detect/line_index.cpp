#include "detect/line_index.h"

#include <algorithm>
#include <functional>

#include "detect/line_fields.h"

namespace ombrelix::detect {
namespace {

constexpr int kLineNumberBits = 32;
constexpr int kHashBits = 32;
// The directory has fewer than two groups per line, and at most 16 M.
constexpr int kLargestDirectoryBits = 24;

std::uint64_t index_entry(std::uint32_t hash, std::size_t line_number) {
  return std::uint64_t{hash} << kLineNumberBits | line_number;
}
std::uint32_t hash_of(std::uint64_t entry) {
  return static_cast<std::uint32_t>(entry >> kLineNumberBits);
}
std::size_t line_number_of(std::uint64_t entry) {
  return static_cast<std::uint32_t>(entry);
}

}  // namespace

std::uint32_t LineIndex::key_hash(std::string_view key) {
  const std::uint64_t hash = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

// The entries are made in line order, so a stable sort by hash alone, two passes of a radix
// sort on its two halves, leaves each hash's line numbers in ascending order.
LineIndex::LineIndex(const LineStore& lines, std::size_t key_width, KeyHash hash)
    : key_width_(key_width), hash_(hash) {
  std::vector<std::uint64_t> entries;
  entries.reserve(lines.size());
  for (std::size_t number = 0; number < lines.size(); ++number)
    entries.push_back(index_entry(hash_(key_of(lines.line(number), key_width)), number));
  std::vector<std::uint64_t> sorted(entries.size());
  constexpr int kDigitBits = 16;
  constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
  for (const int shift : {kLineNumberBits, kLineNumberBits + kDigitBits}) {
    std::vector<std::size_t> starts(kDigits + 1, 0);
    for (const std::uint64_t entry : entries)
      ++starts[((entry >> shift) & (kDigits - 1)) + 1];
    for (std::size_t digit = 1; digit <= kDigits; ++digit)
      starts[digit] += starts[digit - 1];
    for (const std::uint64_t entry : entries)
      sorted[starts[(entry >> shift) & (kDigits - 1)]++] = entry;
    entries.swap(sorted);
  }
  entries_ = std::move(entries);
  build_directory();
}

// About one entry per group of leading bits, so that a look-up is mostly one step.
void LineIndex::build_directory() {
  directory_bits_ = 1;
  while (directory_bits_ < kLargestDirectoryBits &&
         (std::size_t{1} << directory_bits_) < entries_.size())
    ++directory_bits_;
  const std::size_t groups = std::size_t{1} << directory_bits_;
  directory_.assign(groups + 1, 0);
  for (const std::uint64_t entry : entries_)
    ++directory_[(hash_of(entry) >> (kHashBits - directory_bits_)) + 1];
  for (std::size_t group = 1; group <= groups; ++group)
    directory_[group] += directory_[group - 1];
}

std::optional<std::size_t> LineIndex::first_from(const LineStore& lines, std::string_view key,
                                                 std::size_t from) const {
  const std::uint32_t hash = hash_(key);
  // The entries of the hash lie among those of its leading bits: the search starts there.
  const std::size_t leading = hash >> (kHashBits - directory_bits_);
  const auto first = entries_.begin() + directory_[leading];
  const auto last = entries_.begin() + directory_[leading + 1];
  for (auto entry = std::lower_bound(first, last, index_entry(hash, from));
       entry != last && hash_of(*entry) == hash; ++entry) {
    const std::size_t number = line_number_of(*entry);
    if (key_of(lines.line(number), key_width_) == key)
      return number;
  }
  return std::nullopt;
}

}  // namespace ombrelix::detect
