#pragma once

#include <sys/stat.h>

namespace ombrelix::platform {

// What a stat tells of a file's identity and of the last change to it: the same state twice
// means the same file, with the same type, owner, permissions and size, not changed between
// (every write, truncation, permission, owner or ACL change moves the change time).
class FileState {
 public:
  FileState() = default;
  explicit FileState(const struct stat& status);

  friend bool operator==(const FileState&, const FileState&) = default;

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
