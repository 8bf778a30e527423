#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/command/builtin_commands.h"
#include "platform/command/dos_messages.h"
#include "platform/durable_sync.h"

namespace ombrelix::platform::command {

// del removes one file. Patterns are not expanded and a folder is not emptied (DOS would
// ask first, and nobody is there to answer), so neither deletes anything.
void run_delete(const CommandContext& context, const Arguments& arguments) {
  Arguments switches;
  Arguments names;
  split_switches(arguments, switches, names);
  if (!refuse_switches(context, switches) || !has_name_count(context, names, 1, 1))
    return;
  const std::filesystem::path file = context.drive.resolve(names[0]);
  struct stat status {};
  if (is_wildcard(names[0]) || ::lstat(file.c_str(), &status) != 0) {
    context.screen(kFileNotFound);
    return;
  }
  if (S_ISDIR(status.st_mode) || ::unlink(file.c_str()) != 0) {
    context.screen(kAccessDenied);
    return;
  }
  // Gone on the disk before whatever comes next: a later step may rely on its absence.
  try {
    sync_folder_of(file);
  } catch (const std::system_error& error) {
    context.screen(write_failure_message(error.code().value()));
  }
}

}  // namespace ombrelix::platform::command
