#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/command/builtin_commands.h"
#include "platform/command/dos_messages.h"
#include "platform/durable_sync.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

bool is_plain_file(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool is_host_folder(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

// move [/Y] FILE TARGET gives one file a new path on the drive. A file the target names is
// replaced in the same step, as a rename over it: the target is the old file or the moved
// one at every moment, never missing. A folder as target receives the file under its name.
// /Y (replace without asking) is how it always works here, since nobody is there to answer.
void run_move(const CommandContext& context, const Arguments& arguments) {
  Arguments switches;
  Arguments names;
  split_switches(arguments, switches, names);
  if (!switches.empty() && (switches.size() > 1 || switches.front() != "/Y")) {
    context.screen(std::string(kInvalidSwitch) + " - " + switches.back());
    return;
  }
  if (!has_name_count(context, names, 2, 2))
    return;
  if (is_wildcard(names[0]) || is_wildcard(names[1])) {
    context.screen(kInvalidParameter);
    return;
  }
  const fs::path source = context.drive.resolve(names[0]);
  if (!is_plain_file(source)) {
    context.screen(kFileNotFound);
    return;
  }
  fs::path target = context.drive.resolve(names[1]);
  if (is_host_folder(target))
    target /= source.filename();
  if (is_host_folder(target) || std::rename(source.c_str(), target.c_str()) != 0) {
    context.screen(kAccessDenied);
    return;
  }
  try {
    // The new name's folder first: from then on the file is there under it, whatever the
    // disk keeps of the old one.
    sync_folder_of(target);
    if (source.parent_path() != target.parent_path())
      sync_folder_of(source);
  } catch (const std::system_error& error) {
    context.screen(write_failure_message(error.code().value()));
    return;
  }
  context.output(context.drive.dos_path_of(source) + " => " + context.drive.dos_path_of(target) +
                 " [ok]");
}

}  // namespace ombrelix::platform::command
