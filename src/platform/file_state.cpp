/*
 * Copies the identifying and change-related fields out of a stat buffer, so that snapshots outlive
 * it and compare field by field.
 */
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

}  // namespace ombrelix::platform
