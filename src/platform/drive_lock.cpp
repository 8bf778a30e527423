#include "platform/drive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/write_all.h"

namespace ombrelix::platform {

std::optional<DriveLock> DriveLock::take(const Drive& drive) {
  const std::filesystem::path windows = drive.resolve("c:\\windows");
  UniqueFd fd(::open(windows.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.is_open())
    throw std::system_error(errno, std::generic_category(), windows.string());
  if (retry_on_interrupt([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) == 0)
    return DriveLock(std::move(fd));
  const int error = errno;
  fd.reset();
  if (error == EWOULDBLOCK)
    return std::nullopt;
  // A file system that keeps no locks (some network and user-space ones) must not make the
  // monitor unusable: the run goes on unguarded there.
  if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL)
    return DriveLock(UniqueFd());
  throw std::system_error(error, std::generic_category(), windows.string());
}

}  // namespace ombrelix::platform
