#include "platform/file_state.h"

namespace ombrelix::platform {

FileState::FileState(const struct stat& status)
    : device_(status.st_dev),
      inode_(status.st_ino),
      mode_(status.st_mode),
      owner_(status.st_uid),
      group_(status.st_gid),
      size_(status.st_size),
      change_seconds_(status.st_ctim.tv_sec),
      change_nanoseconds_(status.st_ctim.tv_nsec) {}

std::optional<FileState> FileState::of_path(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return std::nullopt;
  return FileState(status);
}

bool FileState::changed_before(std::chrono::system_clock::time_point moment,
                               std::chrono::system_clock::duration settle_time) const {
  using std::chrono::duration_cast;
  using std::chrono::system_clock;
  const system_clock::time_point changed{duration_cast<system_clock::duration>(
      std::chrono::seconds(change_seconds_) + std::chrono::nanoseconds(change_nanoseconds_))};
  return changed + settle_time <= moment;
}

}  // namespace ombrelix::platform
