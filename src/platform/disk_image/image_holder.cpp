#include "platform/disk_image/image_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/unique_fd.h"

namespace ombrelix::platform::disk_image {
namespace {

namespace fs = std::filesystem;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string process_name(const fs::path& process) {
  std::ifstream comm(process / "comm");
  std::string name;
  std::getline(comm, name);
  return name.empty() ? "unknown" : name;
}

// A lock of any kind on any byte, also past the end (where QEMU puts its own): an open file
// description's query sees the classic and the per-open locks of every other holder.
std::optional<std::string> record_lock_holder(int fd) {
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  query.l_start = 0;
  query.l_len = 0;
  if (::fcntl(fd, F_OFD_GETLK, &query) != 0 || query.l_type == F_UNLCK)
    return std::nullopt;
  if (query.l_pid > 0)
    return "process " + std::to_string(query.l_pid) + " holds a lock on it";
  return "another program holds a lock on it";
}

std::optional<std::string> whole_file_lock_holder(int fd) {
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
    return std::nullopt;
  }
  if (errno == EWOULDBLOCK)
    return "another program holds a lock on it";
  return std::nullopt;
}

// Any descriptor of another process that leads to the image. Processes that end meanwhile,
// or that the caller may not look into, are passed over.
std::optional<std::string> open_file_holder(const struct stat& image) {
  std::error_code error;
  const std::string own = std::to_string(::getpid());
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == own)
      continue;
    std::error_code fd_error;
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fd_error)) {
      struct stat target {};
      if (::stat(fd.path().c_str(), &target) == 0 && same_file(target, image))
        return "process " + pid + " (" + process_name(process.path()) + ") has it open";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> image_holder(const fs::path& image) {
  struct stat status {};
  if (::stat(image.c_str(), &status) != 0)
    return std::nullopt;
  if (S_ISBLK(status.st_mode)) {
    // The kernel refuses an exclusive open of a device that is mounted or claimed.
    UniqueFd exclusive(::open(image.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC | O_NOCTTY));
    if (!exclusive.is_open() && errno == EBUSY)
      return "it is mounted or in use by the kernel";
  }
  UniqueFd fd(::open(image.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.is_open()) {
    if (std::optional<std::string> holder = record_lock_holder(fd.get()))
      return holder;
    if (std::optional<std::string> holder = whole_file_lock_holder(fd.get()))
      return holder;
  }
  return open_file_holder(status);
}

}  // namespace ombrelix::platform::disk_image
