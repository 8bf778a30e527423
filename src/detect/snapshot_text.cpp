#include "detect/snapshot_text.h"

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
  text_ += line;
  starts_.push_back(text_.size());
}

}  // namespace ombrelix::detect
