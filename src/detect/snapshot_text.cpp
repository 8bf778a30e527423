/*
 * Copies lines into large character blocks and keeps a view of each in order; both factories fill
 * the snapshot through add, which lets read reuse one line buffer.
 */
#include "detect/snapshot_text.h"

#include <algorithm>

namespace ombrelix::detect {

SnapshotText SnapshotText::read(platform::Services& services, std::string_view dos_path,
                                int number) {
  SnapshotText snapshot;
  services.open_input(dos_path, number);
  std::string line;
  while (!services.at_end(number)) {
    services.read_line(number, line);
    snapshot.add(line);
  }
  services.close(number);
  return snapshot;
}

SnapshotText SnapshotText::of_lines(const std::vector<std::string>& lines) {
  SnapshotText snapshot;
  for (const std::string& line : lines)
    snapshot.add(line);
  return snapshot;
}

void SnapshotText::add(std::string_view line) {
  // Blank lines still take an index, or later line numbers would shift.
  if (line.empty()) {
    lines_.emplace_back();
    return;
  }
  // A line never spans two blocks: with 10 bytes left, a 12-byte line opens a new block and those
  // 10 stay unused.
  if (line.size() > room_in_block_) {
    const std::size_t size = std::max(kBlockSize, line.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    next_ = blocks_.back().get();
    room_in_block_ = size;
  }
  std::copy(line.begin(), line.end(), next_);
  lines_.emplace_back(next_, line.size());
  next_ += line.size();
  room_in_block_ -= line.size();
  text_size_ += line.size();
}

}  // namespace ombrelix::detect
