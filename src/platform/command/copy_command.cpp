#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/command/builtin_commands.h"
#include "platform/command/dos_messages.h"
#include "platform/command/replacement_file.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"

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

// The file copied from, opened before anything else is looked at. A FIFO or device would
// make the open wait; O_NONBLOCK keeps it from doing so, and only regular files are copied.
class SourceFile {
 public:
  explicit SourceFile(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), open_error_(errno) {
    if (fd_.is_open() && (::fstat(fd_.get(), &status_) != 0 || !S_ISREG(status_.st_mode))) {
      fd_.reset();
      open_error_ = ENOENT;
    }
  }
  bool is_open() const { return fd_.is_open(); }
  // The file is there but may not be read.
  bool refused() const { return !fd_.is_open() && open_error_ != ENOENT && open_error_ != ENOTDIR; }
  int fd() const { return fd_.get(); }
  const struct stat& status() const { return status_; }

 private:
  UniqueFd fd_;
  int open_error_;
  struct stat status_ {};
};

bool same_file(const struct stat& a, const fs::path& b) {
  struct stat other {};
  return ::stat(b.c_str(), &other) == 0 && a.st_dev == other.st_dev && a.st_ino == other.st_ino;
}

void write_copy(const SourceFile& source, ReplacementFile& copy) {
  std::array<char, kChunkSize> chunk;
  for (;;) {
    const ssize_t got =
        retry_on_interrupt([&] { return ::read(source.fd(), chunk.data(), chunk.size()); });
    if (got < 0)
      throw std::system_error(errno, std::generic_category(), "read");
    if (got == 0)
      break;
    copy.write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
  copy.keep_modified_time(source.status().st_mtim);
  copy.commit();
}

// Copies every byte into a new version of the target that replaces it only when complete.
// A failure leaves no file of the target's name, unless the copy is complete and in place and
// only the sync of its folder failed: an older file would pass for this copy.
void copy_bytes(const SourceFile& source, const fs::path& target) {
  std::optional<ReplacementFile> made;
  try {
    made.emplace(target);
    write_copy(source, *made);
  } catch (const std::system_error&) {
    if (!made || !made->in_place())
      ::unlink(target.c_str());
    throw;
  }
}

// The source and target names of the arguments; false, with the reason on the screen, when
// they are not one or two names with harmless switches.
bool copy_names(const CommandContext& context, const Arguments& arguments, Arguments& names) {
  Arguments switches;
  split_switches(arguments, switches, names);
  for (const std::string& flag : switches) {
    if (!is_harmless_switch(flag)) {
      context.screen(std::string(kInvalidSwitch) + " - " + flag);
      return false;
    }
  }
  return has_name_count(context, names, 1, 2);
}

// The target file: the name given, or the source's name inside the folder given (the
// current folder, the root, when none is).
fs::path target_path(const Drive& drive, const std::string& target_name,
                     const fs::path& source_path) {
  const fs::path target = drive.resolve(target_name);
  std::error_code error;
  if (!fs::is_directory(target, error))
    return target;
  return drive.resolve(target_name + "\\" + source_path.filename().string());
}

void report_not_copied(const CommandContext& context, std::string_view why) {
  context.screen(why);
  context.output(kCopiedNone);
}

}  // namespace

void run_copy(const CommandContext& context, const Arguments& arguments) {
  Arguments names;
  if (!copy_names(context, arguments, names))
    return;
  const std::string& source_name = names[0];
  const std::string target_name = names.size() == 2 ? names[1] : "C:\\";
  const fs::path source_path = context.drive.resolve(source_name);
  const SourceFile source(is_wildcard(source_name) ? fs::path() : source_path);
  if (!source.is_open()) {
    report_not_copied(context, source.refused() ? std::string(kAccessDenied)
                                                : std::string(kFileNotFound) + " - " + source_name);
    return;
  }
  const fs::path target = target_path(context.drive, target_name, source_path);
  if (same_file(source.status(), target)) {
    report_not_copied(context, kOntoItself);
    return;
  }
  if (is_wildcard(target_name)) {
    report_not_copied(context, kFileCreationError);
    return;
  }
  try {
    copy_bytes(source, target);
  } catch (const std::system_error& error) {
    report_not_copied(context, write_failure_message(error.code().value()));
    return;
  }
  context.output(kCopiedOne);
}

}  // namespace ombrelix::platform::command
