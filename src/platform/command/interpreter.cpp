#include "platform/command/interpreter.h"

#include <map>
#include <new>
#include <system_error>

#include "platform/command/builtin_commands.h"
#include "platform/command/command_line.h"
#include "platform/command/dos_messages.h"
#include "platform/command/output_redirection.h"
#include "platform/error.h"

namespace ombrelix::platform::command {
namespace {

using Command = void (*)(const CommandContext&, const Arguments&);

// Command words and the other names COMMAND.COM knows them by.
const std::map<std::string, Command>& builtin_commands() {
  static const std::map<std::string, Command> commands = {
      {"DIR", run_dir},           {"COPY", run_copy},   {"MD", run_make_folder},
      {"MKDIR", run_make_folder}, {"DEL", run_delete},  {"ERASE", run_delete},
      {"RENAME", run_rename},     {"REN", run_rename},  {"MOVE", run_move},
      {"VER", run_ver},           {"START", run_start},
  };
  return commands;
}

void run_parsed(const CommandLine& line, const Drive& drive, const LineSink& screen) {
  const auto command = builtin_commands().find(line.word);
  if (command == builtin_commands().end()) {
    screen(kBadCommand);
    return;
  }
  OutputRedirection output(line.redirection, drive, screen);
  if (!output.ready()) {
    screen(kFileCreationError);
    return;
  }
  command->second(CommandContext{drive, output.sink(), screen}, line.arguments);
  output.finish(screen);
}

}  // namespace

void Interpreter::run(std::string_view command_line, const LineSink& screen) {
  const CommandLine line = parse_command_line(command_line);
  if (line.malformed) {
    screen(kSyntaxError);
    return;
  }
  if (line.word.empty())
    return;
  try {
    run_parsed(line, drive_, screen);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const Error&) {
    // A path that leads off the drive through a link.
    screen(kAccessDenied);
  } catch (const std::system_error& error) {
    // The host's own text would name host paths; DOS has one word for each failure.
    screen(error.code().category() == std::generic_category()
               ? write_failure_message(error.code().value())
               : kAccessDenied);
  }
  // Anything else is a fault of the program, not of the command: it leaves run() as it came.
}

}  // namespace ombrelix::platform::command
