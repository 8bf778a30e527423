// The command-line parser on any line: the command word is in upper case, and without quotes
// no word holds a blank or a ">" (a quoted word may hold blanks, or be empty).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/command/command_line.h"

namespace {

bool holds_separator(const std::string& word) {
  return word.find_first_of(" \t>") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ombrelix::platform::command;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CommandLine line = parse_command_line(text);
  if (line.malformed)
    return 0;
  for (char c : line.word) {
    if (c >= 'a' && c <= 'z')
      std::abort();
  }
  if (text.find('"') != std::string_view::npos)
    return 0;
  if (holds_separator(line.word) || holds_separator(line.redirection.target))
    std::abort();
  for (const std::string& argument : line.arguments) {
    if (argument.empty() || holds_separator(argument))
      std::abort();
  }
  if (line.redirection.kind == Redirection::Kind::file && line.redirection.target.empty())
    std::abort();
  return 0;
}
