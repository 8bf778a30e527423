#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "platform/command/builtin_commands.h"
#include "platform/command/dos_messages.h"
#include "platform/command/replacement_file.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCopiedOne = "        1 file(s) copied";
constexpr std::string_view kCopiedNone = "        0 file(s) copied";
constexpr std::string_view kOntoItself = "File cannot be copied onto itself";
constexpr std::size_t kChunkSize = 64 * 1024;

// Switches COPY knows that change nothing here: binary is the only mode, and an existing
// target is always overwritten without asking.
bool is_harmless_switch(std::string_view flag) {
  return flag == "/B" || flag == "/V" || flag == "/Y";
}

class SourceFile {
 public:
  explicit SourceFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~SourceFile() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool same_file(const struct stat& a, const fs::path& b) {
  struct stat other {};
  return ::stat(b.c_str(), &other) == 0 && a.st_dev == other.st_dev && a.st_ino == other.st_ino;
}

// Copies every byte into a new version of the target that replaces it only when complete.
void copy_bytes(const SourceFile& source, const struct stat& status, const fs::path& target) {
  ReplacementFile copy(target);
  std::array<char, kChunkSize> chunk;
  for (;;) {
    const ssize_t got = ::read(source.fd(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw std::system_error(errno, std::generic_category(), "read");
    if (got == 0)
      break;
    copy.write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
  copy.keep_modified_time(status.st_mtim);
  copy.commit();
}

void report_not_copied(const CommandContext& context, std::string_view why) {
  context.screen(why);
  context.output(kCopiedNone);
}

}  // namespace

void run_copy(const CommandContext& context, const Arguments& arguments) {
  Arguments switches;
  Arguments names;
  split_switches(arguments, switches, names);
  for (const std::string& flag : switches) {
    if (!is_harmless_switch(flag)) {
      context.screen(std::string(kInvalidSwitch) + " - " + flag);
      return;
    }
  }
  if (names.empty()) {
    context.screen(kRequiredParameterMissing);
    return;
  }
  if (names.size() > 2) {
    context.screen(std::string(kTooManyParameters) + " - " + names[2]);
    return;
  }
  const std::string not_found = std::string(kFileNotFound) + " - " + names[0];
  const fs::path source_path = context.drive.resolve(names[0]);
  struct stat status {};
  if (is_wildcard(names[0]) || ::stat(source_path.c_str(), &status) != 0 ||
      !S_ISREG(status.st_mode)) {
    report_not_copied(context, not_found);
    return;
  }
  fs::path target = context.drive.resolve(names.size() == 2 ? names[1] : "C:\\");
  std::error_code error;
  if (fs::is_directory(target, error)) {
    target = context.drive.resolve((names.size() == 2 ? names[1] : "C:\\") + "\\" +
                                   source_path.filename().string());
  }
  if (same_file(status, target)) {
    report_not_copied(context, kOntoItself);
    return;
  }
  if (names.size() == 2 && is_wildcard(names[1])) {
    report_not_copied(context, kFileCreationError);
    return;
  }
  SourceFile source(source_path);
  if (!source.is_open()) {
    report_not_copied(context, kAccessDenied);
    return;
  }
  try {
    copy_bytes(source, status, target);
  } catch (const std::system_error&) {
    report_not_copied(context, kFileCreationError);
    return;
  }
  context.output(kCopiedOne);
}

}  // namespace ombrelix::platform::command
