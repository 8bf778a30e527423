#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/ascii.h"
#include "platform/command/builtin_commands.h"
#include "platform/command/command_line.h"
#include "platform/command/dos_messages.h"
#include "platform/durable_sync.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDuplicateOrNotFound = "Duplicate file name or file not found";
// Characters no DOS name may hold (wildcards are refused apart).
constexpr std::string_view kNotInNames = "\\/:<>|\"";

bool is_bare_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(kNotInNames) == std::string_view::npos;
}

// Another entry of the folder already answers to the name (case does not count on FAT).
bool name_taken(const fs::path& folder, const std::string& name, const fs::path& renamed) {
  std::error_code error;
  const std::string wanted = ascii_upper(name);
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (ascii_upper(it->path().filename().string()) == wanted && it->path() != renamed)
      return true;
  }
  return false;
}

}  // namespace

// rename gives a file or folder a new name in its own folder; the new name must be free.
void run_rename(const CommandContext& context, const Arguments& arguments) {
  if (!has_name_count(context, arguments, 2, 2))
    return;
  const std::string& new_name = arguments[1];
  if (!is_wildcard(new_name) && !is_bare_name(new_name)) {
    context.screen(kInvalidParameter);
    return;
  }
  const fs::path old_path = context.drive.resolve(arguments[0]);
  const fs::path folder = old_path.parent_path();
  struct stat status {};
  if (is_wildcard(arguments[0]) || is_wildcard(new_name) ||
      ::lstat(old_path.c_str(), &status) != 0 || old_path == context.drive.root() ||
      name_taken(folder, new_name, old_path)) {
    context.screen(kDuplicateOrNotFound);
    return;
  }
  if (std::rename(old_path.c_str(), (folder / new_name).c_str()) != 0) {
    context.screen(kAccessDenied);
    return;
  }
  try {
    sync_folder(folder);
  } catch (const std::system_error& error) {
    context.screen(write_failure_message(error.code().value()));
  }
}

}  // namespace ombrelix::platform::command
