/*
 * Turns the program's arguments into a request to run a command line, to show help or to refuse.
 * The result starts out as refused, so a failing path only fills in the reason and returns, and
 * the request changes just on the two accepted paths. Arguments quoted back in a refusal go
 * through caret form first, so control characters show as visible text.
 */
#include "platform/command/command_arguments.h"

#include "platform/ascii.h"
#include "platform/command/command_line.h"

namespace ombrelix::platform::command {
namespace {

constexpr std::string_view kUsage =
    "Usage: ombrelix-command /C <command line>\n"
    "       ombrelix-command /? | --help\n"
    "\n"
    "Runs one command line through the monitor's own command interpreter on drive\n"
    "C:, the way COMMAND.COM /C would: dir, copy, md, del, rename, ver and\n"
    "start /w c:\\windows\\regedit -e FILE, with > and >> redirection. What the\n"
    "command shows goes to standard output with DOS line ends.\n"
    "\n"
    "Drive C: is the folder named by OMBRELIX_DRIVE_C; when that is not set, the\n"
    "current folder. It must hold a WINDOWS folder.\n"
    "\n"
    "Exit status: 0 the command line was run, 1 it is longer than 124 characters,\n"
    "2 a bad argument or no drive C:.\n"
    "\n"
    "See ombrelix-command(1).\n";

// An argument as the refusal shows it on the terminal.
std::string shown(std::string_view argument) {
  return with_controls_in_caret_form(argument);
}

}  // namespace

CommandArguments parse_command_arguments(std::span<const std::string_view> arguments) {
  CommandArguments parsed;
  if (arguments.empty()) {
    parsed.refusal = "no command line: give /C and the command line";
    return parsed;
  }
  // Folding the case lets /c pass for /C; --help is compared as typed, so --HELP ends up as an
  // unknown argument.
  const std::string first = ascii_upper(arguments.front());
  const bool asks_help = first == "/?" || arguments.front() == "--help";
  if (asks_help) {
    // Help has to stand alone: "/? dir" is refused, and the message names dir, the first extra
    // argument.
    if (arguments.size() == 1)
      parsed.request = CommandArguments::Request::kHelp;
    else
      parsed.refusal =
          "unexpected argument after " + shown(arguments.front()) + ": " + shown(arguments[1]);
    return parsed;
  }
  if (first != "/C") {
    parsed.refusal = "unknown argument: " + shown(arguments.front());
    return parsed;
  }
  // Like COMMAND.COM, the rest of the line is the command line, so `/C "dir c:\windows"` and
  // `/C dir c:\windows` run the same.
  if (arguments.size() < 2) {
    parsed.refusal = "no command line after " + shown(arguments.front());
    return parsed;
  }
  // An empty word after /C still counts as a request to run, with an empty command line.
  parsed.request = CommandArguments::Request::kRun;
  for (const std::string_view word : arguments.subspan(1)) {
    // The blank is added only once there is text, so dir and c:\windows become "dir c:\windows"
    // and leading empty words leave no blank in front.
    if (!parsed.command_line.empty())
      parsed.command_line += ' ';
    parsed.command_line += word;
  }
  return parsed;
}

std::string_view command_usage_text() {
  return kUsage;
}

}  // namespace ombrelix::platform::command
