#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/termination.h"
#include "platform/unique_fd.h"

namespace ombrelix::platform::command {

// A new version of a file, written beside it under a name of its own and put in its place
// in one step, so the target is always either the old file or the complete new one: a
// failure halfway never leaves a half-written target. Dropped without commit(), the new
// version is removed and the target is untouched.
class ReplacementFile {
 public:
  // Creates the new version in the target's folder; throws std::system_error when it cannot.
  explicit ReplacementFile(std::filesystem::path target);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Throws std::system_error when the bytes cannot be written (a full disk).
  void write(std::string_view bytes);
  // Gives the new version this modification time when it is put in place.
  void keep_modified_time(const struct timespec& modified) { modified_ = modified; }
  // Puts the new version in place of the target and syncs its folder; throws
  // std::system_error when it cannot. A failure of that last sync leaves the new version in
  // place, complete (in_place() tells).
  void commit();
  bool in_place() const { return in_place_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  UniqueFd fd_;
  std::optional<struct timespec> modified_;
  // Bytes written so far, and how many of them have been handed to the disk ahead of the sync.
  off_t written_ = 0;
  off_t handed_to_disk_ = 0;
  bool in_place_ = false;
  // Removes the new version if a signal ends the program before it is in place.
  std::optional<TemporaryFileNote> note_;
};

// Removes the new versions that ended processes left in `folder` (a signal that cannot be
// handled, a power cut): only names of the form ReplacementFile gives them, and only those
// whose maker no longer runs. A folder that cannot be read is left alone.
void remove_leftover_temporary_files(const std::filesystem::path& folder);

}  // namespace ombrelix::platform::command
