#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace ombrelix::detect {

// All lines of a snapshot file, read through the text-file primitives as a comparison reads
// them (the same line ends, Ctrl-Z and NUL rules), so that line numbers agree with its.
class SnapshotText {
 public:
  // Opens dos_path for input as `number`, reads it to its end and closes it again.
  static SnapshotText read(platform::Services& services, std::string_view dos_path, int number);
  // The lines of text given whole, split at LF (tests).
  static SnapshotText of_lines(const std::vector<std::string>& lines);

  std::size_t size() const { return starts_.size() - 1; }
  std::string_view line(std::size_t number) const {
    return std::string_view(text_).substr(starts_[number], starts_[number + 1] - starts_[number]);
  }

 private:
  SnapshotText() = default;
  void add(std::string_view line);

  std::string text_;
  std::vector<std::size_t> starts_{0};
};

}  // namespace ombrelix::detect
