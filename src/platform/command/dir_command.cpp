/*
 * Runs dir for at most one folder: the arguments are sorted into switches and names, the DOS path
 * is resolved to a host folder, and a heading, a line per entry and two footers go to the
 * command's output. Refusals go to the screen instead and are decided before the first output
 * line, so a refused command leaves no partial listing. Counts and the byte total are gathered
 * while the entries are written, which is why the footers come last.
 */
#include <filesystem>
#include <system_error>

#include "platform/command/builtin_commands.h"
#include "platform/command/dir_format.h"
#include "platform/command/dos_messages.h"
#include "platform/command/fat_volume.h"
#include "platform/command/folder_reader.h"
#include "platform/command/short_names.h"
#include "platform/cp437.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

constexpr char kUnshownCharacter = '?';

// A folder's name as DOS shows it in a path: a name that fits 8.3 in upper case (its short
// name), any other by its long name.
std::string shown_folder_name(const std::string& host_name) {
  const ShortNameBasis basis = short_name_basis(host_name);
  if (basis.needs_tail)
    return utf8_to_cp437(host_name, kUnshownCharacter);
  return short_name_without_tail(basis);
}

std::string shown_path(const fs::path& folder, const fs::path& root) {
  std::string shown = "C:";
  // This compares path text without asking the disk. For the root itself it gives ".", which the
  // loop skips, so the bare "C:" gets its backslash at the end; games/doom below the root gives
  // "C:\GAMES\DOOM".
  const fs::path relative = folder.lexically_relative(root);
  for (const fs::path& part : relative) {
    if (part == ".")
      continue;
    shown += "\\" + shown_folder_name(part.string());
  }
  if (shown == "C:")
    shown += "\\";
  return shown;
}

void write_volume_header(const CommandContext& context, const fs::path& folder) {
  context.output("");
  const auto label = fat_volume_label(folder);
  context.output(label ? " Volume in drive C is " + *label : " Volume in drive C has no label");
  if (const auto serial = fat_volume_serial(folder))
    context.output(serial_line(*serial));
}

void write_listing(const CommandContext& context, const fs::path& folder, bool is_root) {
  write_volume_header(context, folder);
  context.output(" Directory of " + shown_path(folder, context.drive.root()));
  context.output("");
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  std::uint64_t total_bytes = 0;
  for (const ListingEntry& entry : read_listing_entries(folder, is_root)) {
    context.output(entry_line(entry));
    if (entry.is_folder) {
      ++folders;
    } else {
      ++files;
      total_bytes += entry.size;
    }
  }
  context.output(files_footer(files, total_bytes));
  context.output(folders_footer(folders, free_bytes(folder)));
}

}  // namespace

void run_dir(const CommandContext& context, const Arguments& arguments) {
  Arguments switches;
  Arguments names;
  split_switches(arguments, switches, names);
  if (!refuse_switches(context, switches) || !has_name_count(context, names, 0, 1))
    return;
  const std::string dos_path = names.empty() ? "C:\\" : names.front();
  std::error_code error;
  const fs::path folder = context.drive.resolve(dos_path);
  // With the error_code form a missing path or a plain file gives false instead of an exception,
  // and both end in the same message.
  if (is_wildcard(dos_path) || !fs::is_directory(folder, error)) {
    context.screen(kFileNotFound);
    return;
  }
  // Compares the folders themselves, not their spelling; on an error the answer is false and the
  // folder is listed as an ordinary one.
  const bool is_root = fs::equivalent(folder, context.drive.root(), error);
  write_listing(context, folder, is_root);
}

}  // namespace ombrelix::platform::command
