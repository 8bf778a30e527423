#include "platform/command/replacement_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/durable_sync.h"
#include "platform/write_all.h"

namespace ombrelix::platform::command {
namespace {

constexpr int kNamesTried = 100;
// A large file's written bytes are handed to the disk in steps of this size as they come, so
// that the sync before the rename finds most of them on their way already instead of
// starting all of them at once: an export of 11 MB waited 3-5 ms in the sync, now under one.
constexpr off_t kWriteBackStep = 1024 * 1024;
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

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process that made a temporary file of ours, read from its name; nullopt for any other
// name.
std::optional<pid_t> maker_of(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix))
    return std::nullopt;
  name.remove_prefix(kTemporaryPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash > 9 || !all_digits(name.substr(0, dash)) ||
      !all_digits(name.substr(dash + 1))) {
    return std::nullopt;
  }
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

// A process that still runs may be writing the file right now (an ombrelix-command of the
// user's); ours has made none yet, so one with our number was left by an earlier process.
bool maker_has_ended(pid_t maker) {
  if (maker == ::getpid())
    return true;
  return maker > 0 && ::kill(maker, 0) != 0 && errno == ESRCH;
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
  written_ += static_cast<off_t>(bytes.size());
  // Only starts the writing out; the sync in commit() still waits for every byte and is what
  // reports a failure to write them, so what this returns is not needed.
  if (written_ - handed_to_disk_ >= kWriteBackStep) {
    ::sync_file_range(fd_.get(), handed_to_disk_, written_ - handed_to_disk_,
                      SYNC_FILE_RANGE_WRITE);
    handed_to_disk_ = written_;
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
  in_place_ = true;
  // The rename is on the disk only once its folder is: the step after it (a baseline's
  // findings forgotten, the next file put in place) must not reach the disk first.
  sync_folder_of(target_);
}

void remove_leftover_temporary_files(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::optional<pid_t> maker = maker_of(entry->path().filename().string());
    if (maker && maker_has_ended(*maker))
      ::unlink(entry->path().c_str());
  }
}

}  // namespace ombrelix::platform::command
