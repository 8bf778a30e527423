#pragma once

#include <optional>

#include "platform/drive.h"
#include "platform/unique_fd.h"

namespace ombrelix::platform {

// One monitor at a time on a drive C:: two runs on one store folder would append to each
// other's run logs and take each other's snapshots away. The lock is held on the Windows
// folder, which exists before the store folder does, and ends with its process, however that
// ends: a run killed outright leaves nothing that blocks the next one.
class DriveLock {
 public:
  // Takes the lock; nullopt when another process holds it. Throws std::system_error when the
  // Windows folder cannot be opened to hold it. On a file system that keeps no locks the
  // result holds none.
  static std::optional<DriveLock> take(const Drive& drive);

 private:
  explicit DriveLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace ombrelix::platform
