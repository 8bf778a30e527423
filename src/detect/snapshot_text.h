#pragma once

#include <cstddef>
#include <memory>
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
  // The lines given (tests).
  static SnapshotText of_lines(const std::vector<std::string>& lines);

  std::size_t size() const { return lines_.size(); }
  std::string_view line(std::size_t number) const { return lines_[number]; }
  // The bytes of all lines together, line ends not counted.
  std::size_t text_size() const { return text_size_; }

 private:
  SnapshotText() = default;
  void add(std::string_view line);

  // The text in blocks that never move, so that growing copies nothing already held.
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t room_in_block_ = 0;
  char* next_ = nullptr;
  std::vector<std::string_view> lines_;
  std::size_t text_size_ = 0;
};

}  // namespace ombrelix::detect
