#include "platform/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ombrelix::platform {

std::optional<DriveLock> DriveLock::take(const Drive& drive) {
  const std::filesystem::path windows = drive.resolve("c:\\windows");
  const int fd = ::open(windows.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), windows.string());
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0)
    return DriveLock(fd);
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK)
    return std::nullopt;
  // A file system that keeps no locks (some network and user-space ones) must not make the
  // monitor unusable: the run goes on unguarded there.
  if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL)
    return DriveLock(-1);
  throw std::system_error(error, std::generic_category(), windows.string());
}

DriveLock::~DriveLock() {
  if (fd_ >= 0)
    ::close(fd_);
}

}  // namespace ombrelix::platform
