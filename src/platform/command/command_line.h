#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrelix::platform::command {

// Where a command's output goes: the screen, a file (created or emptied before the command
// runs, or appended to with ">>"), or nowhere ("> nul").
struct Redirection {
  enum class Kind { screen, file, nul };
  Kind kind = Kind::screen;
  std::string target;  // the DOS path as written, for Kind::file
  bool append = false;
};

// One command line taken apart: the command word in upper case, its arguments as written
// (double quotes removed, so a quoted name may hold blanks) and the redirection.
struct CommandLine {
  std::string word;
  std::vector<std::string> arguments;
  Redirection redirection;
  bool malformed = false;  // a ">" with no target, or an unclosed quote
};

CommandLine parse_command_line(std::string_view text);

}  // namespace ombrelix::platform::command
