#include "detect/indexed_search.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "platform/error.h"

namespace ombrelix::detect {
namespace {

constexpr int kLineNumberBits = 32;
constexpr int kHashBits = 32;
// The directory of the index has fewer than two groups per line, and at most 16 M.
constexpr int kLargestDirectoryBits = 24;
// Each line costs one index entry and up to two groups of its directory once it is built.
constexpr std::size_t kIndexBytesPerLine = sizeof(std::uint64_t) + 2 * sizeof(std::uint32_t);

bool key_matches(std::string_view line, std::string_view key, std::size_t key_width) {
  return line.substr(0, key_width) == key;
}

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

std::uint32_t IndexedSearch::key_hash(std::string_view key) {
  const std::uint64_t hash = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

IndexedSearch::IndexedSearch(platform::Services& services, std::string_view baseline_path,
                             Options options)
    : services_(services),
      baseline_path_(baseline_path),
      options_(options),
      lines_(options.budget, kIndexBytesPerLine) {}

std::optional<std::string_view> IndexedSearch::find(std::string_view key, std::size_t key_width) {
  if (stepwise_)
    return stepwise_->find(key, key_width);
  if (!read_whole_)
    return read_on(key, key_width);
  return look_up(key, key_width);
}

void IndexedSearch::start_over() {
  // The comparisons start over only after a miss, which has read the whole baseline; any
  // other caller gets the rest read here, before the baseline is closed. Reading on may run
  // over the budget and hand the search to the step-by-step one.
  if (!stepwise_ && !read_whole_)
    read_to_end();
  if (stepwise_) {
    stepwise_->start_over();
    return;
  }
  services_.reopen_input(baseline_path_, kBaselineNumber);
  read_position_ = 0;
}

// The stepwise search's own reading, keeping what it reads.
std::optional<std::string_view> IndexedSearch::read_on(std::string_view key,
                                                       std::size_t key_width) {
  while (!services_.at_end(kBaselineNumber)) {
    services_.read_line(kBaselineNumber, line_read_);
    if (!stepwise_)
      keep(line_read_);
    if (key_matches(line_read_, key, key_width)) {
      read_position_ = lines_.size();
      return line_read_;
    }
  }
  reached_end();
  return std::nullopt;
}

void IndexedSearch::read_to_end() {
  while (!services_.at_end(kBaselineNumber)) {
    services_.read_line(kBaselineNumber, line_read_);
    if (!stepwise_)
      keep(line_read_);
  }
  reached_end();
}

void IndexedSearch::reached_end() {
  if (stepwise_)
    return;
  read_whole_ = true;
  read_position_ = lines_.size();
}

void IndexedSearch::keep(std::string_view line) {
  if (lines_.size() < std::numeric_limits<std::uint32_t>::max() && lines_.add(line))
    return;
  // From here on the file is read as the stepwise search reads it: it stands where that
  // search would stand.
  lines_.clear();
  std::vector<std::uint64_t>().swap(index_);
  stepwise_.emplace(services_, baseline_path_);
}

std::optional<std::string_view> IndexedSearch::look_up(std::string_view key,
                                                       std::size_t key_width) {
  // The stepwise search looks at file 2 before it reads: a baseline whose reopening failed is
  // no longer open, and searching it is error 52 as before.
  if (!services_.files().is_open(kBaselineNumber))
    throw platform::Error(platform::kBadFileNameOrNumber);
  // Where nothing changed, the line looked for is the very next one.
  if (read_position_ < lines_.size()) {
    const std::string_view next = lines_.line(read_position_);
    if (key_matches(next, key, key_width)) {
      ++read_position_;
      return next;
    }
  }
  if (index_key_width_ != key_width)
    build_index(key_width);
  const std::uint32_t hash = options_.hash(key);
  // The entries of the hash lie among those of its leading bits: the search starts there.
  const std::size_t leading = hash >> (kHashBits - directory_bits_);
  const auto first = index_.begin() + directory_[leading];
  const auto last = index_.begin() + directory_[leading + 1];
  auto entry = std::lower_bound(first, last, index_entry(hash, read_position_));
  for (; entry != last && hash_of(*entry) == hash; ++entry) {
    const std::size_t number = line_number_of(*entry);
    const std::string_view line = lines_.line(number);
    if (key_matches(line, key, key_width)) {
      read_position_ = number + 1;
      return line;
    }
  }
  read_position_ = lines_.size();
  return std::nullopt;
}

// The entries are made in line order, so a stable sort by hash alone, two passes of a radix
// sort on its two halves, leaves each hash's line numbers in ascending order.
void IndexedSearch::build_index(std::size_t key_width) {
  std::vector<std::uint64_t> entries;
  entries.reserve(lines_.size());
  for (std::size_t number = 0; number < lines_.size(); ++number)
    entries.push_back(index_entry(options_.hash(lines_.line(number).substr(0, key_width)), number));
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
  index_ = std::move(entries);
  index_key_width_ = key_width;
  build_directory();
}

// About one entry per group of leading bits, so that a look-up is mostly one step.
void IndexedSearch::build_directory() {
  directory_bits_ = 1;
  while (directory_bits_ < kLargestDirectoryBits &&
         (std::size_t{1} << directory_bits_) < index_.size())
    ++directory_bits_;
  const std::size_t groups = std::size_t{1} << directory_bits_;
  directory_.assign(groups + 1, 0);
  for (const std::uint64_t entry : index_)
    ++directory_[(hash_of(entry) >> (kHashBits - directory_bits_)) + 1];
  for (std::size_t group = 1; group <= groups; ++group)
    directory_[group] += directory_[group - 1];
}

}  // namespace ombrelix::detect
