#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/command/builtin_commands.h"
#include "platform/command/dos_messages.h"
#include "platform/durable_sync.h"

namespace ombrelix::platform::command {
namespace {

constexpr std::string_view kUnableToCreate = "Unable to create directory";
// The umask decides the permissions, as for any folder the user makes.
constexpr mode_t kNewFolderMode = 0777;

}  // namespace

// md makes one folder; the folder holding it must exist already.
void run_make_folder(const CommandContext& context, const Arguments& arguments) {
  if (!has_name_count(context, arguments, 1, 1))
    return;
  const std::filesystem::path folder = context.drive.resolve(arguments[0]);
  if (is_wildcard(arguments[0]) || folder == context.drive.root() ||
      ::mkdir(folder.c_str(), kNewFolderMode) != 0) {
    context.screen(kUnableToCreate);
    return;
  }
  // The folder holding it keeps the new entry on the disk before anything is put inside.
  try {
    sync_folder_of(folder);
  } catch (const std::system_error& error) {
    context.screen(write_failure_message(error.code().value()));
  }
}

}  // namespace ombrelix::platform::command
