#include "platform/command/replacement_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/write_all.h"

namespace ombrelix::platform::command {
namespace {

constexpr int kNamesTried = 100;
// Files are created as any new file is: the process's umask decides their permissions.
constexpr mode_t kNewFileMode = 0666;

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

constexpr std::string_view kTemporaryPrefix = ".ombrelix-";

std::string temporary_name() {
  static std::mt19937 numbers{std::random_device{}()};
  return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
         std::to_string(numbers() % 1000000);
}

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {
  const std::filesystem::path folder = target_.parent_path();
  for (int attempt = 0; attempt < kNamesTried && !fd_.is_open(); ++attempt) {
    temporary_ = folder / temporary_name();
    // Noted before it exists, so that no moment is left in which a signal could end the
    // program and leave the file behind.
    note_.emplace(temporary_);
    fd_.reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     kNewFileMode));
    if (!fd_.is_open()) {
      const int error = errno;
      note_.reset();
      errno = error;
      if (error != EEXIST)
        fail("create");
    }
  }
  if (!fd_.is_open())
    fail("create");
}

ReplacementFile::~ReplacementFile() {
  if (fd_.is_open()) {
    fd_.reset();
    ::unlink(temporary_.c_str());
  }
}

void ReplacementFile::write(std::string_view bytes) {
  const WriteOutcome outcome = write_all(fd_.get(), bytes);
  if (outcome.error != 0) {
    errno = outcome.error;
    fail("write");
  }
}

void ReplacementFile::commit() {
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    ::fchmod(fd_.get(), existing.st_mode & 07777);
  if (modified_) {
    const struct timespec times[2] = {{0, UTIME_NOW}, *modified_};
    if (::futimens(fd_.get(), times) != 0)
      fail("set time");
  }
  if (::fsync(fd_.get()) != 0)
    fail("sync");
  if (::close(fd_.release()) != 0) {
    ::unlink(temporary_.c_str());
    fail("close");
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    errno = error;
    fail("rename");
  }
  note_.reset();
}

}  // namespace ombrelix::platform::command
