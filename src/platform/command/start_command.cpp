#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/ascii.h"
#include "platform/command/builtin_commands.h"
#include "platform/command/command_line.h"
#include "platform/command/dos_messages.h"
#include "platform/command/replacement_file.h"
#include "platform/registry/registry_export.h"
#include "platform/registry/wine_export.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemHive = "C:\\WINDOWS\\SYSTEM.DAT";
constexpr const char* kUserHive = "C:\\WINDOWS\\USER.DAT";

bool names_registry_editor(std::string_view program) {
  const std::size_t slash = program.find_last_of("\\/:");
  const std::string name =
      ascii_upper(slash == std::string_view::npos ? program : program.substr(slash + 1));
  return name == "REGEDIT" || name == "REGEDIT.EXE";
}

bool is_export_switch(std::string_view argument) {
  const std::string flag = ascii_upper(argument);
  return flag == "-E" || flag == "/E";
}

// A hive and the name its faults are shown under: its path as drive C: shows it.
registry::HiveFile hive_file(const Drive& drive, const char* dos_path) {
  const fs::path host = drive.resolve(dos_path);
  return registry::HiveFile{host, drive.dos_path_of(host)};
}

// The registry files of the Wine prefix the drive belongs to, each shown as drive C: shows
// a file outside it.
registry::WineRegistryFiles wine_registry_files(const Drive& drive, const fs::path& prefix) {
  registry::WineRegistryFiles files = registry::WineRegistryFiles::of_prefix(prefix);
  for (registry::HiveFile* file : {&files.system, &files.user_default, &files.user})
    file->shown_as = drive.dos_path_of(file->path);
  return files;
}

// The export is complete or absent: it is written beside the file and put in place whole.
// When it cannot be made, an older file of that name is removed too, so that whoever reads
// the file next finds it missing instead of taking a stale export for a fresh one.
void export_registry_to(const CommandContext& context, const std::string& dos_path) {
  const fs::path target = context.drive.resolve(dos_path);
  try {
    ReplacementFile file(target);
    const auto write = [&file](std::string_view text) { file.write(text); };
    if (const auto prefix = context.drive.wine_prefix())
      registry::export_wine_registry(wine_registry_files(context.drive, *prefix), write);
    else
      registry::export_registry(hive_file(context.drive, kSystemHive),
                                hive_file(context.drive, kUserHive), write);
    file.commit();
    return;
  } catch (const registry::HiveError& error) {
    context.screen(error.what());
  } catch (const std::system_error& error) {
    context.screen(write_failure_message(error.code().value()));
  } catch (...) {
    ::unlink(target.c_str());
    throw;
  }
  ::unlink(target.c_str());
}

}  // namespace

// start [/w] regedit -e FILE. The registry editor is the only program there is to start, and
// start always waits for it: the export is complete when the command returns.
void run_start(const CommandContext& context, const Arguments& arguments) {
  std::size_t next = 0;
  if (next < arguments.size() && ascii_upper(arguments[next]) == "/W")
    ++next;
  if (next >= arguments.size() || !names_registry_editor(arguments[next])) {
    context.screen(kBadCommand);
    return;
  }
  ++next;
  if (arguments.size() - next != 2 || !is_export_switch(arguments[next])) {
    context.screen(kInvalidParameter);
    return;
  }
  export_registry_to(context, arguments[next + 1]);
}

}  // namespace ombrelix::platform::command
