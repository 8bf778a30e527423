#pragma once

#include <optional>
#include <utility>

#include "platform/drive.h"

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

  DriveLock(DriveLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DriveLock& operator=(DriveLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;
  ~DriveLock();

 private:
  explicit DriveLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace ombrelix::platform
