#include "detect/indexed_search.h"

#include <utility>

#include "detect/line_fields.h"
#include "platform/error.h"

namespace ombrelix::detect {

IndexedSearch::IndexedSearch(platform::Services& services, std::string_view baseline_path,
                             Options options)
    : services_(services),
      baseline_path_(baseline_path),
      options_(options),
      lines_(options.budget, LineIndex::kBytesPerLine) {}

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
  const bool same_file = services_.reopen_input(baseline_path_, kBaselineNumber);
  read_position_ = 0;
  if (!same_file)
    forget_lines();
}

// The stepwise search's own reading, keeping what it reads.
std::optional<std::string_view> IndexedSearch::read_on(std::string_view key,
                                                       std::size_t key_width) {
  while (!services_.at_end(kBaselineNumber)) {
    services_.read_line(kBaselineNumber, line_read_);
    if (!stepwise_)
      keep(line_read_);
    if (key_of(line_read_, key_width) == key) {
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

// The file open as file 2 is another than the one the lines came from: from its first line on
// it is read, and kept, as the first time.
void IndexedSearch::forget_lines() {
  lines_.clear();
  index_.reset();
  read_whole_ = false;
}

void IndexedSearch::keep(std::string_view line) {
  if (lines_.add(line))
    return;
  // From here on the file is read as the stepwise search reads it: it stands where that
  // search would stand.
  lines_.clear();
  index_.reset();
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
    if (key_of(next, key_width) == key) {
      ++read_position_;
      return next;
    }
  }
  if (!index_ || index_->key_width() != key_width)
    index_.emplace(lines_, key_width, options_.hash);
  if (const auto number = index_->first_from(lines_, key, read_position_)) {
    read_position_ = *number + 1;
    return lines_.line(*number);
  }
  read_position_ = lines_.size();
  return std::nullopt;
}

}  // namespace ombrelix::detect
