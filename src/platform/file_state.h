#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace ombrelix::platform {

// How long before work done ahead begins the files it reads must have been left unchanged for
// the work to count: more than the coarsest change time of a file system drive C: may be on
// (FAT's 2 seconds) and a clock tick (see FileState::changed_before).
inline constexpr std::chrono::seconds kWorkAheadSettleTime{3};

// What a stat tells of a file's identity and of the last change to it: the same state twice
// means the same file, with the same type, owner, permissions and size, not changed between
// (every write, truncation, permission, owner or ACL change moves the change time).
class FileState {
 public:
  FileState() = default;
  explicit FileState(const struct stat& status);
  // The state a stat of the path shows, through links; nullopt when there is none to show.
  static std::optional<FileState> of_path(const std::filesystem::path& path);

  friend bool operator==(const FileState&, const FileState&) = default;

  // True when the last change lies at least settle_time before moment. A change made after
  // moment then moves the change time for certain, past what this state holds, even where the
  // file system keeps coarse times (FAT keeps them to 2 seconds) and the clock that stamps
  // them runs a tick behind: two states that are equal then prove that nothing changed.
  bool changed_before(std::chrono::system_clock::time_point moment,
                      std::chrono::system_clock::duration settle_time) const;

 private:
  dev_t device_ = 0;
  ino_t inode_ = 0;
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  off_t size_ = 0;
  long long change_seconds_ = 0;
  long change_nanoseconds_ = 0;
};

}  // namespace ombrelix::platform
