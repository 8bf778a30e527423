#include "platform/durable_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/unique_fd.h"

namespace ombrelix::platform {
namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// EINVAL and ENOTSUP: the file system does not sync folders (some network and FUSE file
// systems); EROFS: nothing can have changed on it.
bool cannot_sync_here(int error) {
  return error == EINVAL || error == ENOTSUP || error == EROFS;
}

void sync_opened(const std::filesystem::path& path, int flags, bool missing_is_fine) {
  const UniqueFd fd(::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC));
  if (!fd.is_open()) {
    if (missing_is_fine && errno == ENOENT)
      return;
    fail("open for sync");
  }
  if (::fsync(fd.get()) != 0 && !cannot_sync_here(errno))
    fail("sync");
}

}  // namespace

void sync_folder(const std::filesystem::path& folder) {
  sync_opened(folder, O_DIRECTORY, false);
}

void sync_folder_of(const std::filesystem::path& entry) {
  const std::filesystem::path folder = entry.parent_path();
  sync_folder(folder.empty() ? std::filesystem::path(".") : folder);
}

void sync_file(const std::filesystem::path& file) {
  sync_opened(file, O_NOFOLLOW, true);
}

}  // namespace ombrelix::platform
