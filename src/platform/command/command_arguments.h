#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ombrelix::platform::command {

// What ombrelix-command was asked to do: run the command line after /C, show its usage
// (/? or --help), or nothing, when the arguments make no sense.
struct CommandArguments {
  enum class Request { kRun, kHelp, kRefused };
  Request request = Request::kRefused;
  std::string command_line;  // for kRun: the words after /C, joined with single blanks
  std::string refusal;       // for kRefused: what was wrong, for the line before the hint
};

CommandArguments parse_command_arguments(std::span<const std::string_view> arguments);

std::string_view command_usage_text();

}  // namespace ombrelix::platform::command
