#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ascii.h"
#include "platform/command/builtin_commands.h"
#include "platform/command/command_line.h"
#include "platform/command/dos_messages.h"
#include "platform/command/registry_source.h"
#include "platform/command/replacement_file.h"
#include "platform/registry/registry_export.h"

namespace ombrelix::platform::command {
namespace {

namespace fs = std::filesystem;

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

// The export is complete or absent: it is written beside the file and put in place whole.
// When it cannot be made, an older file of that name is removed too, so that whoever reads
// the file next finds it missing instead of taking a stale export for a fresh one.
void export_registry_to(const CommandContext& context, const std::string& dos_path) {
  const fs::path target = context.drive.resolve(dos_path);
  std::optional<ReplacementFile> file;
  try {
    file.emplace(target);
    RegistrySource(context.drive).export_to([&file](std::string_view text) { file->write(text); });
    file->commit();
    return;
  } catch (const registry::HiveError& error) {
    context.screen(error.what());
  } catch (const std::system_error& error) {
    context.screen(write_failure_message(error.code().value()));
    // Complete and in place, only its folder's sync failed: it is the export asked for.
    if (file && file->in_place())
      return;
  } catch (...) {
    ::unlink(target.c_str());
    throw;
  }
  ::unlink(target.c_str());
}

// Where the program's name stands: after the optional /w.
std::size_t program_position(const Arguments& arguments) {
  return !arguments.empty() && ascii_upper(arguments.front()) == "/W" ? 1 : 0;
}

// True when the arguments of start name the registry editor's export.
bool starts_registry_export(const Arguments& arguments) {
  const std::size_t program = program_position(arguments);
  return arguments.size() == program + 3 && names_registry_editor(arguments[program]) &&
         is_export_switch(arguments[program + 1]);
}

}  // namespace

// start [/w] regedit -e FILE. The registry editor is the only program there is to start, and
// start always waits for it: the export is complete when the command returns.
void run_start(const CommandContext& context, const Arguments& arguments) {
  const std::size_t program = program_position(arguments);
  if (program >= arguments.size() || !names_registry_editor(arguments[program])) {
    context.screen(kBadCommand);
    return;
  }
  if (!starts_registry_export(arguments)) {
    context.screen(kInvalidParameter);
    return;
  }
  export_registry_to(context, arguments[program + 2]);
}

}  // namespace ombrelix::platform::command
