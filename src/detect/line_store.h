#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ombrelix::detect {

// The lines of a baseline, held once: their text in blocks of a fixed size (so that growing
// never copies what is already held) and, per line, where it starts and how long it is.
class LineStore {
 public:
  // The store takes no line that would bring what it holds, text and tables together, past
  // budget bytes; it counts another bytes_kept_beside bytes per line for what its user keeps
  // beside each line.
  LineStore(std::size_t budget, std::size_t bytes_kept_beside)
      : budget_(budget), bytes_per_line_(kOwnBytesPerLine + bytes_kept_beside) {}

  // False, holding nothing more, when the line would take the store past its budget, is
  // longer than a line of text can be, or would have a number past what 32 bits can name
  // (the index keeps line numbers in 32 bits).
  bool add(std::string_view line);

  std::string_view line(std::size_t number) const;
  std::size_t size() const { return lengths_.size(); }

  // Gives back all memory.
  void clear();

 private:
  static constexpr int kBlockBits = 20;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  // Each line costs its start and its length on top of its text.
  static constexpr std::size_t kOwnBytesPerLine = sizeof(std::uint32_t) + sizeof(std::uint16_t);

  std::size_t held_bytes() const;

  std::size_t budget_;
  std::size_t bytes_per_line_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_in_last_block_ = kBlockSize;
  std::vector<std::uint32_t> starts_;  // block number << kBlockBits | offset in the block
  std::vector<std::uint16_t> lengths_;
};

}  // namespace ombrelix::detect
